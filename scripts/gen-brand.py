#!/usr/bin/python3
"""Draws the six brand images of assets/brand once, from the kit's `mark` glyph and the word "Velto"
set in IBM Plex Sans Arabic Bold (outlined with python3-fonttools, so no font lookup is involved),
rendered by rsvg-convert:

  symbol_primary.png, symbol_reversed.png            the mark on a rounded tile (light / dark grounds)
  lockup_latin.png, lockup_latin_reversed.png        the symbol, then the word
  lockup_arabic.png, lockup_arabic_reversed.png      the word, then the symbol (right-to-left order)

Run from the repository root with Debian's python3 (python3-fonttools).
"""
import pathlib
import subprocess
import tempfile

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

OUT = pathlib.Path("assets/brand")
FONT = pathlib.Path("assets/fonts/IBMPlexSansArabic-Bold.ttf")
MARK_STROKE = "M4.5 6 12 19.5 17 10.5"   # the `mark` glyph: a check-like stroke and a dot
MARK_DOT = (19, 6.5, 2)

# (tile, stroke, dot, word) per variant: primary for light grounds, reversed for dark ones.
VARIANTS = {
    "primary": ("#0D1A1E", "#FFFFFF", "#2AA7B8", "#101820"),
    "reversed": ("#EAF0F1", "#0D1A1E", "#0D6273", "#EEF3F4"),
}


def symbol(x, y, size, variant):
    tile, stroke, dot, _ = VARIANTS[variant]
    k = size * 0.64 / 24
    ox, oy = x + (size - 24 * k) / 2, y + (size - 24 * k) / 2
    cx, cy, r = MARK_DOT
    return (f'<rect x="{x}" y="{y}" width="{size}" height="{size}" rx="{size * 0.22}" fill="{tile}"/>'
            f'<g transform="translate({ox} {oy}) scale({k})">'
            f'<path d="{MARK_STROKE}" fill="none" stroke="{stroke}" stroke-width="2.5" '
            f'stroke-linecap="round" stroke-linejoin="round"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{dot}"/></g>')


def word(text, x, baseline, size, colour):
    """The word's outlines from `x` at `baseline`, and its advance."""
    font = TTFont(FONT)
    glyphs = font.getGlyphSet()
    cmap = font.getBestCmap()
    scale = size / font["head"].unitsPerEm
    paths, pen_x = [], 0.0
    for ch in text:
        name = cmap[ord(ch)]
        svg_pen = SVGPathPen(glyphs)
        glyphs[name].draw(TransformPen(svg_pen, (scale, 0, 0, -scale, x + pen_x, baseline)))
        paths.append(svg_pen.getCommands())
        pen_x += glyphs[name].width * scale
    return f'<path d="{" ".join(paths)}" fill="{colour}"/>', pen_x


def document(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width:.0f}" height="{height:.0f}" '
            f'viewBox="0 0 {width:.2f} {height:.2f}">{body}</svg>')


def lockup(variant, arabic):
    height, gap, size = 192, 44, 150
    _, advance = word("Velto", 0, 0, size, "#000")
    width = height + gap + advance
    baseline = height / 2 + 0.35 * size
    colour = VARIANTS[variant][3]
    if arabic:
        text, _ = word("Velto", 0, baseline, size, colour)
        body = text + symbol(advance + gap, 0, height, variant)
    else:
        text, _ = word("Velto", height + gap, baseline, size, colour)
        body = symbol(0, 0, height, variant) + text
    return document(width, height, body)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    docs = {f"symbol_{v}": document(512, 512, symbol(0, 0, 512, v)) for v in VARIANTS}
    for script in ("latin", "arabic"):
        docs[f"lockup_{script}"] = lockup("primary", script == "arabic")
        docs[f"lockup_{script}_reversed"] = lockup("reversed", script == "arabic")
    with tempfile.TemporaryDirectory() as tmp:
        for name, doc in docs.items():
            source = pathlib.Path(tmp) / f"{name}.svg"
            source.write_text(doc)
            subprocess.run(["rsvg-convert", "-o", str(OUT / f"{name}.png"), str(source)], check=True)


if __name__ == "__main__":
    main()
