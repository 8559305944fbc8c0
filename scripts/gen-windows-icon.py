#!/usr/bin/python3
"""Writes runner/windows/velto.ico, the Windows program's icon group 101: the brand symbol
(assets/brand/symbol_primary.png) at 16, 24, 32, 48, 64 and 256 pixels, each image stored as PNG
(the icon format has held PNG images since Windows Vista), scaled by rsvg-convert.

Run from the repository root with Debian's python3 and librsvg2-bin.
"""
import base64
import pathlib
import struct
import subprocess
import tempfile

SOURCE = pathlib.Path("assets/brand/symbol_primary.png")
OUT = pathlib.Path("runner/windows/velto.ico")
SIZES = (16, 24, 32, 48, 64, 256)


def scaled(size: int, svg: pathlib.Path) -> bytes:
    return subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), str(svg)],
                          check=True, capture_output=True).stdout


def main() -> None:
    data = base64.b64encode(SOURCE.read_bytes()).decode()
    with tempfile.TemporaryDirectory() as tmp:
        svg = pathlib.Path(tmp) / "symbol.svg"
        svg.write_text('<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512">'
                       f'<image width="512" height="512" href="data:image/png;base64,{data}"/></svg>')
        images = [scaled(size, svg) for size in SIZES]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = b""
    for size, png in zip(SIZES, images):
        side = 0 if size == 256 else size  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    OUT.write_bytes(header + entries + b"".join(images))


if __name__ == "__main__":
    main()
