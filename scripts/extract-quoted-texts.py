#!/usr/bin/env python3
"""Extracts the text catalog's expectations from the key lists (a markdown text) given as argument.

Writes three committed fixtures the catalog tests read:
  key_lists.tsv    key, group, placeholders (space-separated, sorted), tables ("en+ar" or "ar")
  group_counts.tsv group, count of its keys in the English table
  quoted_texts.tsv key, en, ar: the texts the lists quote byte for byte; "<absent>" where a list
                   says a key has no text in that language, "<unquoted>" where it quotes only one.

Run once by hand when the lists change:
  scripts/extract-quoted-texts.py LISTS.md --skip-group staff --out core/text/testdata
"""
import argparse
import os
import re
import sys

GROUP_LINE = re.compile(r"^- `([a-z_]+)` \((\d+)\): (.*)$")
KEY_ITEM = re.compile(r"`([A-Za-z0-9_.]+)`((?: \{[a-z0-9_]+\})*)(?: \(plural family: English forms? ([^;]*); Arabic forms ([^)]*)\))?")
TABLE_ROW = re.compile(r"^\| `([A-Za-z0-9_.]+)` \| (.*?) \| (.*?) \|")
LIST_ITEM = re.compile(r"^- `([A-Za-z0-9_.]+)`: English (no English (?:text|form)|\".*\"); Arabic (\".*\")\s*$")
PROSE = re.compile(r"`([A-Za-z0-9_.]+)` \(English (\"[^\"]*\"), Arabic (\"[^\"]*\")\)")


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
    parser.add_argument("--skip-group", action="append", default=[])
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    skip = set(args.skip_group)

    keys = {}  # key -> (group, placeholders, tables)
    counts = {}
    quoted = {}  # key -> [en, ar]
    conflicts = []

    def quote(key, en, ar):
        if key.split(".")[0] in skip:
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
