#!/usr/bin/env python3
"""Makes the receipt foot's built-in assets in assets/print/ (run once by hand; the results are committed
and embedded like the fonts):

  badge.png      the product badge: the Latin lockup of assets/brand/ laid over white, grey, 1068 x 331
  qr_pattern.txt the QR code (version 3) of the printed web address, 29 lines of 29 characters, "#" dark

Needs qrencode (Debian qrencode); the PNG is read and written with the standard library alone.
"""
import pathlib
import struct
import subprocess
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
WEB_ADDRESS = "velto.example/en"
BADGE_W, BADGE_H = 1068, 331


def read_rgba(path):
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour == 6 and interlace == 0, "an 8-bit RGBA PNG"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        ftype, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = prev[x]
            c = prev[x - 4] if x >= 4 else 0
            if ftype == 1:
                line[x] = (line[x] + a) & 255
            elif ftype == 2:
                line[x] = (line[x] + b) & 255
            elif ftype == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows


def write_grey(path, width, height, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[r * width:(r + 1) * width]) for r in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(png)


def badge():
    w, h, rows = read_rgba(ROOT / "assets/brand/lockup_latin.png")
    scale = min((BADGE_W - 40) / w, (BADGE_H - 40) / h)
    sw, sh = int(w * scale), int(h * scale)
    ox, oy = (BADGE_W - sw) // 2, (BADGE_H - sh) // 2
    out = bytearray([255]) * (BADGE_W * BADGE_H)
    for y in range(sh):
        src = rows[min(h - 1, int(y / scale))]
        for x in range(sw):
            sx = min(w - 1, int(x / scale)) * 4
            r, g, b, a = src[sx:sx + 4]
            lum = 0.299 * r + 0.587 * g + 0.114 * b
            out[(oy + y) * BADGE_W + ox + x] = int(round(255 - (255 - lum) * a / 255))
    write_grey(ROOT / "assets/print/badge.png", BADGE_W, BADGE_H, out)


def qr():
    text = subprocess.run(["qrencode", "-v", "3", "-t", "ASCII", "-m", "0", WEB_ADDRESS], check=True,
                          capture_output=True, text=True).stdout
    lines = [line[0::2].replace(" ", ".") for line in text.splitlines() if line]
    assert len(lines) == 29 and all(len(line) == 29 for line in lines)
    (ROOT / "assets/print/qr_pattern.txt").write_text("\n".join(lines) + "\n")


badge()
qr()
