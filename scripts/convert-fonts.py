#!/usr/bin/python3
"""Converts the WOFF files of the two UI font packages into the TrueType files kept in assets/fonts.

Run once, by hand, when the pinned font versions change; the suite never runs it. Needs Debian's
python3-fonttools. The tables are copied unchanged; only the `head` table's whole-file checksum
adjustment is recomputed, as every sfnt writer must.

    npm pack @ibm/plex-sans-arabic@1.1.0 @ibm/plex-mono@2.5.0   (in a temporary folder, then untar each)
    scripts/convert-fonts.py <plex-sans-arabic package dir> <plex-mono package dir>
"""
import pathlib
import sys

from fontTools.ttLib import TTFont

OUT = pathlib.Path(__file__).resolve().parent.parent / "assets" / "fonts"
SANS = ["Regular", "Medium", "SemiBold", "Bold"]
MONO = ["SemiBold", "Bold"]


def convert(src: pathlib.Path, dst: pathlib.Path) -> None:
    font = TTFont(str(src), lazy=True, recalcBBoxes=False, recalcTimestamp=False)
    font.flavor = None  # plain sfnt; untouched tables are written back byte for byte
    font.save(str(dst), reorderTables=False)
    print(f"{src.name} -> {dst.relative_to(OUT.parent.parent)}")


def main() -> None:
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sans_pkg, mono_pkg = map(pathlib.Path, sys.argv[1:])
    OUT.mkdir(parents=True, exist_ok=True)
    for weight in SANS:
        name = f"IBMPlexSansArabic-{weight}"
        convert(sans_pkg / "fonts/complete/woff" / f"{name}.woff", OUT / f"{name}.ttf")
    for weight in MONO:
        name = f"IBMPlexMono-{weight}"
        convert(mono_pkg / "fonts/complete/woff" / f"{name}.woff", OUT / f"{name}.ttf")


if __name__ == "__main__":
    main()
