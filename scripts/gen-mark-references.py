#!/usr/bin/env python3
"""Draws the reference images of two painted marks at fixed clock values with rsvg-convert, an
independent renderer, from the geometry the marks are defined by:

  - SettleMark at p = 1 (120 px, light theme): the ring, the disc and the check, nothing else;
  - SyncGlyph offline at t = 1 (112 px, light theme): eight dashes at 0.6, the centre dot, the slash.

Both on white. Run from the repository root; writes ui/testdata/marks/*.png.
"""
import math
import pathlib
import subprocess
import tempfile

OUT = pathlib.Path("ui/testdata/marks")
PRIMARY, PRIMARY_SOFT, ON_PRIMARY, WARNING = "#0D1A1E", "#DDE4E6", "#FFFFFF", "#BF5F07"


def svg(size, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">'
            f'<rect width="{size}" height="{size}" fill="#FFFFFF"/>{body}</svg>')


def settle_done():
    c, u = 60, 1.0
    return svg(120, "".join([
        f'<circle cx="{c}" cy="{c}" r="{46 * u}" fill="none" stroke="{PRIMARY_SOFT}" stroke-width="{5 * u}"/>',
        f'<circle cx="{c}" cy="{c}" r="{46 * u}" fill="{PRIMARY}"/>',
        f'<circle cx="{c}" cy="{c}" r="{46 * u}" fill="none" stroke="{PRIMARY}" stroke-width="{5 * u}"/>',
        f'<polyline points="{c - 20 * u},{c + 2 * u} {c - 6 * u},{c + 16 * u} {c + 22 * u},{c - 14 * u}" fill="none" '
        f'stroke="{ON_PRIMARY}" stroke-width="{6.5 * u}" stroke-linecap="round" stroke-linejoin="round"/>',
    ]))


def sync_offline():
    size = 112
    c, u, r = size / 2, size / 56, 13 * size / 56
    dashes = []
    start = -math.pi / 2
    while start < 3 * math.pi / 2:
        end = start + 4 / 13
        x0, y0 = c + r * math.cos(start), c + r * math.sin(start)
        x1, y1 = c + r * math.cos(end), c + r * math.sin(end)
        dashes.append(f"M{x0:.4f} {y0:.4f} A{r:.4f} {r:.4f} 0 0 1 {x1:.4f} {y1:.4f}")
        start += 11 / 13
    return svg(size, "".join([
        f'<path d="{" ".join(dashes)}" fill="none" stroke="{WARNING}" stroke-opacity="0.6" '
        f'stroke-width="{2.5 * u}" stroke-linecap="round"/>',
        f'<circle cx="{c}" cy="{c}" r="{4.5 * u}" fill="{WARNING}"/>',
        f'<line x1="{c - 13 * u}" y1="{c + 13 * u}" x2="{c + 13 * u}" y2="{c - 13 * u}" stroke="{WARNING}" '
        f'stroke-width="{3 * u}" stroke-linecap="round"/>',
    ]))


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, doc in (("settle_mark_done", settle_done()), ("sync_glyph_offline", sync_offline())):
            source = pathlib.Path(tmp) / f"{name}.svg"
            source.write_text(doc)
            subprocess.run(["rsvg-convert", "-o", str(OUT / f"{name}.png"), str(source)], check=True)


if __name__ == "__main__":
    main()
