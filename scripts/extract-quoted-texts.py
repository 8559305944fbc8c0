#!/usr/bin/env python3
"""Extracts the text catalog's expectations from the key lists (markdown texts) given as arguments.

Writes three committed fixtures the catalog tests read:
  key_lists.tsv    key, group, placeholders (space-separated, sorted), tables ("en+ar" or "ar")
  group_counts.tsv group, count of its keys in the English table
  quoted_texts.tsv key, en, ar: the texts the lists quote byte for byte; "<absent>" where a list
                   says a key has no text in that language, "<unquoted>" where it quotes only one.

The attendance texts (`staff.` keys) are listed section by section rather than as one group line:
their key lists, vocabulary tables and plural families are read per section, and each section is
its own group in the fixtures ("staff.err_", "staff.n_", the vocabularies, the screen texts a-m and
n-y; the English forms of the screen texts' plural families count apart from the base keys).
--english-quotes names texts that quote only English texts of attendance keys, as
"staff.key" is "text", "staff.key": "text" or a table row; a text the attendance sections quote
themselves wins.
--text-tables names the screen and document descriptions, which give texts of listed keys in their
own tables (a header with a "key" or "label text key" column and an "English" column, perhaps an
"Arabic" one; a row may give several keys and texts apart by " / ") and in their prose: "key"
("text"), "text" ("key"), "key" "text", "key": "text" or "key" (English "text"). The key lists' own quotes win over them; two of them that
differ are named.

Run once by hand when the lists change, into a folder of its own, and copy quoted_texts.tsv from it
over core/text/testdata's: the committed key_lists.tsv and group_counts.tsv also hold the keys the
catalog adds of its own, kept by hand.
  scripts/extract-quoted-texts.py LISTS.md --english-quotes LINK.md --text-tables SCREENS.md (one
  flag for each description) --out DIR
"""
import argparse
import os
import re
import sys

GROUP_LINE = re.compile(r"^- `([a-z_]+)` \((\d+)\): (.*)$")
KEY_ITEM = re.compile(r"`([A-Za-z0-9_.]+)`((?: \{[a-z0-9_]+\})*)(?: \(plural family: English forms? ([^;]*); Arabic forms ([^)]*)\))?")
TABLE_ROW = re.compile(r"^\| `([A-Za-z0-9_.]+)` \| (.*?) \| (.*?) \|")
LIST_ITEM = re.compile(r"^- `([A-Za-z0-9_.]+)`: (?:English )?(no English (?:text|form)|\".*\"); Arabic (\".*\")\s*$")
PROSE = re.compile(r"`([A-Za-z0-9_.]+)` \(English (\"[^\"]*\"), Arabic (\"[^\"]*\")\)")

# The attendance sections.
# A first-level heading opens a section: "# <word> <number>: <title>"; sections are known by title.
SECTION = re.compile(r"^# \S+ \S+: (.*)$")
STAFF_SECTIONS = {
    "Attendance error texts": "staff.err_",
    "Attendance notification texts and label vocabularies": "staff.n_",
    "Attendance screen texts A to M": "staff.a-m",
    "Attendance screen texts N to Y": "staff.n-y",
}
STAFF_KEY_LIST = re.compile(r"^(?:- `staff\.[a-z]`: )?(`staff\.[a-z0-9_]+`(?: \{[a-z0-9_]+\})*(?:, `staff\..*)?)\.?$")
STATED_COUNT = re.compile(r"(?:Size: |Keys \(|Notification keys \()(\d+) (?:keys )?in (?:both|each) table")
FAMILY_ROW = re.compile(r"^\| `(staff\.[a-z0-9_]+)` \| \{([a-z0-9_]+)\} \| ([^|]*) \| ([^|]*) \|$")
VOCABULARY_TITLE = re.compile(r"^([A-Z][^|`]*):$")
MADE_OF = re.compile(r"^- `([A-Za-z0-9_.]+)`: English made of (.*); Arabic made of (.*)$")
MADE_OF_PART = re.compile(r'"([^"]*)"|a straight double quote')
ENGLISH_QUOTE = re.compile(r'"(staff\.[a-z0-9_]+)"(?: is |: | \| )"([^"]*)"')

# The descriptions' text tables and prose quotes.
TABLE_KEY = re.compile(r'^["`]([A-Za-z0-9_]+\.[A-Za-z0-9_.]+)["`]$')
QUOTED_KEY = r'["`]([A-Za-z0-9_]+\.[A-Za-z0-9_.]+)["`]'
PROSE_QUOTES = [
    (re.compile(QUOTED_KEY + r' \("([^"]+)"\)'), False),  # "key" ("text")
    (re.compile(r'"([^"]+)" \(' + QUOTED_KEY + r'\)'), True),  # "text" ("key")
    (re.compile(QUOTED_KEY + r' "([^"]+)"'), False),  # "key" "text"
    (re.compile(QUOTED_KEY + r': "([^"]+)"'), False),  # "key": "text"
    (re.compile(QUOTED_KEY + r' \(English "([^"]+)"'), False),  # "key" (English "text")
]


def table_cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def table_text(text):
    """A table cell's text: quoted, or bare."""
    text = text.strip()
    if len(text) >= 2 and text[0] == '"' and text[-1] == '"':
        return text[1:-1]
    return text


def prose_quotes(line, keys):
    """(key, English) for each text a line's prose gives a listed key, a table's cell's too."""
    for pattern, text_first in PROSE_QUOTES:
        for m in pattern.finditer(line):
            text, key = m.groups() if text_first else reversed(m.groups())
            if key in keys and not re.fullmatch(r"[A-Za-z0-9_]+\.[A-Za-z0-9_.]+", text):
                yield key, text


def text_tables(path, keys):
    """(key, English, Arabic or None, where) for each text the description gives a listed key."""
    found = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    name = os.path.basename(path)
    i = 0
    while i < len(lines):
        if lines[i].startswith("|") and i + 1 < len(lines) and lines[i + 1].startswith("|---"):
            head = [c.lower() for c in table_cells(lines[i])]
            key_col = next((j for j, c in enumerate(head) if c in ("label text key", "text key")), None)
            if key_col is None:
                key_col = next((j for j, c in enumerate(head) if c == "key"), None)
            en_col = next((j for j, c in enumerate(head) if c.startswith("english")), None)
            ar_col = next((j for j, c in enumerate(head) if c.startswith("arabic")), None)
            j = i + 2
            while j < len(lines) and lines[j].startswith("|"):
                row = table_cells(lines[j])
                if key_col is not None and en_col is not None and len(row) > max(key_col, en_col):
                    names = [table_cells("|" + k + "|")[0] for k in row[key_col].split(" / ")]
                    ens = row[en_col].split(" / ") if len(names) > 1 else [row[en_col]]
                    ars = [None] * len(names)
                    if ar_col is not None and ar_col < len(row):
                        ars = row[ar_col].split(" / ") if len(names) > 1 else [row[ar_col]]
                    matches = [TABLE_KEY.match(k) for k in names]
                    if all(matches) and len(ens) == len(names) and len(ars) == len(names):
                        for m, en, ar in zip(matches, ens, ars):
                            if m.group(1) in keys:
                                found.append((m.group(1), table_text(en), None if ar is None else table_text(ar),
                                              f"{name}:{j + 1}"))
                for key, text in prose_quotes(lines[j], keys):
                    found.append((key, text, None, f"{name}:{j + 1}"))
                j += 1
            i = j
            continue
        for key, text in prose_quotes(lines[i], keys):
            found.append((key, text, None, f"{name}:{i + 1}"))
        i += 1
    return found


def made_of(spec):
    return "".join('"' if m.group(1) is None else m.group(1) for m in MADE_OF_PART.finditer(spec))


def forms(spec):
    return [f.strip().strip("`") for f in spec.split(",") if f.strip()]


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def cell(text):
    text = text.strip()
    if text.startswith("no English"):
        return "<absent>"
    if len(text) >= 2 and text[0] == '"' and text[-1] == '"':
        return text[1:-1]
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("lists")
    parser.add_argument("--english-quotes", action="append", default=[])
    parser.add_argument("--text-tables", action="append", default=[])
    parser.add_argument("--skip-group", action="append", default=[])
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    skip = set(args.skip_group)

    keys = {}  # key -> (group, placeholders, tables)
    counts = {}
    quoted = {}  # key -> [en, ar]
    conflicts = []

    families = {}  # staff base key -> (English forms, Arabic forms)
    staff_stated = {}
    section = None  # the group of the attendance section being read
    vocabulary = None

    def quote(key, en, ar):
        if key.split(".")[0] in skip or "." not in key:
            return
        if en is None and ar is None:
            return
        old = quoted.setdefault(key, [None, None])
        for i, text in enumerate((en, ar)):
            if text is None:
                continue
            if old[i] is not None and old[i] != text:
                conflicts.append((key, old[i], text))
            old[i] = text

    with open(args.lists, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            m = SECTION.match(line)
            if m:
                section = STAFF_SECTIONS.get(m.group(1).strip()) if "staff" not in skip else None
                vocabulary = None
                continue
            m = FAMILY_ROW.match(line)
            if m and "staff" not in skip:
                families[m.group(1)] = (forms(m.group(3)), forms(m.group(4)))
                continue
            if section:
                m = STATED_COUNT.search(line)
                if m:
                    staff_stated[section] = int(m.group(1))
                m = VOCABULARY_TITLE.match(line)
                if m and section == "staff.n_":
                    vocabulary = "staff vocabulary: " + re.sub(r" \([^)]*\)", "", m.group(1)).lower()
                m = STAFF_KEY_LIST.match(line)
                if m:
                    for item in KEY_ITEM.finditer(m.group(1)):
                        key, holders = item.group(1), item.group(2)
                        names = sorted(set(re.findall(r"\{([a-z0-9_]+)\}", holders or "")))
                        keys[key] = (section, names, "en+ar")
                    continue
                m = MADE_OF.match(line)
                if m:
                    quote(m.group(1), made_of(m.group(2)), made_of(m.group(3)))
                    continue
                m = TABLE_ROW.match(line)
                if m and vocabulary and m.group(1).startswith("staff."):
                    keys[m.group(1)] = (vocabulary, [], "en+ar")
                    counts[vocabulary] = counts.get(vocabulary, 0) + 1
            m = GROUP_LINE.match(line)
            if m and m.group(1) not in skip:
                group = m.group(1)
                counts[group] = int(m.group(2))
                for item in KEY_ITEM.finditer(m.group(3)):
                    key, holders, en_forms, ar_forms = item.groups()
                    names = sorted(set(re.findall(r"\{([a-z0-9_]+)\}", holders or "")))
                    keys[key] = (group, names, "en+ar")
                    if en_forms is not None:
                        en_set, ar_set = set(forms(en_forms)), set(forms(ar_forms))
                        for form in sorted(en_set | ar_set):
                            keys[key + form] = (group, None, "en+ar" if form in en_set else "ar")
                continue
            m = TABLE_ROW.match(line)
            if m:
                quote(m.group(1), cell(m.group(2)), cell(m.group(3)))
                continue
            m = LIST_ITEM.match(line)
            if m:
                quote(m.group(1), cell(m.group(2)), cell(m.group(3)))
                continue
            for m in PROSE.finditer(line):
                quote(m.group(1), cell(m.group(2)), cell(m.group(3)))

    # The attendance families' forms, in the section of their base key: the screen texts count
    # the English forms apart, as their sections state the keys without them.
    for base, (en_forms, ar_forms) in families.items():
        group = keys[base][0]
        form_group = group + " plural forms" if group in ("staff.a-m", "staff.n-y") else group
        for form in sorted(set(en_forms) | set(ar_forms)):
            keys[base + form] = (form_group, None, "en+ar" if form in en_forms else "ar")
    for group in STAFF_SECTIONS.values():
        if group not in staff_stated:
            continue
        counts[group] = staff_stated[group]
        forms_group = group + " plural forms"
        listed = sum(1 for g, _, t in keys.values() if g == group and t == "en+ar")
        if listed != counts[group]:
            print(f"{group}: {listed} English keys listed, {counts[group]} stated", file=sys.stderr)
        extra = sum(1 for g, _, t in keys.values() if g == forms_group and t == "en+ar")
        if extra:
            counts[forms_group] = extra

    for path in args.english_quotes:
        with open(path, encoding="utf-8") as f:
            for line in f:
                for m in ENGLISH_QUOTE.finditer(line):
                    key, en = m.group(1), m.group(2)
                    if key not in keys or re.fullmatch(r"[a-z_]+", en):
                        continue  # a key no list names, or an argument's name in a table
                    old = quoted.get(key, [None, None])
                    if old[0] is None:
                        quoted[key] = [en, old[1]]
                    elif old[0] != en:
                        print(f"{key}: the attendance lists quote {old[0]!r}, kept over {en!r}", file=sys.stderr)

    # The descriptions' texts: each fills what the lists leave unquoted; a text that differs from
    # the lists' own, or from another description's, is named and the first one kept.
    given = {}
    for path in args.text_tables:
        for key, en, ar, where in text_tables(path, keys):
            for i, text in ((0, en), (1, ar)):
                if text is None:
                    continue
                old = quoted.get(key, [None, None])
                if old[i] is not None and old[i] != text:
                    print(f"{key}: {where} gives {text!r}, {given.get((key, i), 'the lists')} {old[i]!r}",
                          file=sys.stderr)
                    continue
                if old[i] is None:
                    quoted[key] = old
                    old[i] = text
                    given[(key, i)] = where

    if conflicts:
        for key, a, b in conflicts:
            print(f"differing quotes for {key}: {a!r} / {b!r}", file=sys.stderr)

    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, "key_lists.tsv"), "w", encoding="utf-8", newline="\n") as f:
        f.write("key\tgroup\tplaceholders\ttables\n")
        for key in sorted(keys, key=lambda k: k.encode()):
            group, names, tables = keys[key]
            f.write(f"{key}\t{group}\t{'-' if names is None else ' '.join(names)}\t{tables}\n")
    with open(os.path.join(args.out, "group_counts.tsv"), "w", encoding="utf-8", newline="\n") as f:
        f.write("group\tcount\n")
        for group in sorted(counts):
            f.write(f"{group}\t{counts[group]}\n")
    with open(os.path.join(args.out, "quoted_texts.tsv"), "w", encoding="utf-8", newline="\n") as f:
        f.write("key\ten\tar\n")
        for key in sorted(quoted, key=lambda k: k.encode()):
            en, ar = quoted[key]
            f.write(f"{key}\t{escape(en) if en is not None else '<unquoted>'}\t"
                    f"{escape(ar) if ar is not None else '<unquoted>'}\n")
    print(f"{len(keys)} keys, {len(counts)} groups, {len(quoted)} quoted", file=sys.stderr)


if __name__ == "__main__":
    main()
