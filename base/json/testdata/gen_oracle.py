#!/usr/bin/env python3
"""Writes oracle.txt: JSON texts and numbers with what Python's json module makes of them.

Lines (tab separated):
  doc  <input as hex>  <canonical compact text: keys sorted, UTF-8 unescaped>
  f64  <IEEE bits as 16 hex digits>  <repr, the shortest round-trip text>
  num  <decimal text>  <IEEE bits of float(text)>
Run again only to extend the cases; the tests read the committed output.
"""
import json
import math
import random
import struct

rng = random.Random(20240715)

ALPHABET = (
    list("abcdefghijklmnopqrstuvwxyz ABC0123456789_-")
    + ['"', "\\", "/", "\b", "\f", "\n", "\r", "\t", "\x00", "\x01", "\x1f", "\x7f"]
    + list("ابتثجحخدذرسشصضطظعغفقكلمنهوي")
    + ["é", "ß", "€", "\u2028", "\ufeff", "中", "😀", "𝄞", "\U0010ffff"]
)


def rand_string():
    return "".join(rng.choice(ALPHABET) for _ in range(rng.randint(0, 24)))


def rand_double():
    while True:
        kind = rng.random()
        if kind < 0.4:
            bits = rng.getrandbits(64)
            d = struct.unpack("<d", struct.pack("<Q", bits))[0]
        elif kind < 0.7:
            d = rng.uniform(-1e6, 1e6)
        elif kind < 0.85:
            d = round(rng.uniform(-1000, 1000), rng.randint(0, 4))
        else:
            d = float(rng.randint(-10**6, 10**6)) * 10.0 ** rng.randint(-30, 30)
        if math.isfinite(d):
            return d


def rand_int():
    r = rng.random()
    if r < 0.3:
        return rng.randint(-100, 100)
    if r < 0.6:
        return rng.randint(-2**31, 2**31)
    if r < 0.8:
        return rng.randint(-2**63, 2**63 - 1)
    return rng.randint(0, 2**64 - 1)


def rand_value(depth):
    r = rng.random()
    if depth > 4 or r < 0.45:
        return rng.choice([None, True, False, rand_int(), rand_double(), rand_string(), rand_string()])
    if r < 0.7:
        return [rand_value(depth + 1) for _ in range(rng.randint(0, 5))]
    return {rand_string(): rand_value(depth + 1) for _ in range(rng.randint(0, 5))}


def canonical(v):
    return json.dumps(v, ensure_ascii=False, sort_keys=True, separators=(",", ":"), allow_nan=False)


def bits(d):
    return "%016x" % struct.unpack("<Q", struct.pack("<d", d))[0]


lines = []
for _ in range(400):
    v = rand_value(0)
    text = json.dumps(
        v,
        ensure_ascii=rng.random() < 0.5,
        indent=rng.choice([None, None, 2, "\t"]),
        separators=rng.choice([None, (",", ":"), (" , ", " : ")]),
    )
    text = rng.choice(["", " ", "\n", "\r\n\t"]) + text + rng.choice(["", " ", "\n", "\t\r\n"])
    lines.append("doc\t%s\t%s" % (text.encode("utf-8").hex(), canonical(v)))

for _ in range(1500):
    d = rand_double()
    lines.append("f64\t%s\t%s" % (bits(d), repr(d)))
for d in [0.0, -0.0, 1.0, 0.1, 1e21, 5e-324, 1e16, 1e15, 1e-4, 1e-5, 2.0**63, 1.7976931348623157e308]:
    lines.append("f64\t%s\t%s" % (bits(d), repr(d)))

for _ in range(500):
    digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 40))).lstrip("0") or "0"
    text = digits
    if rng.random() < 0.7:
        frac = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 30)))
        text += "." + frac
    if rng.random() < 0.6:
        text += rng.choice(["e", "E"]) + rng.choice(["", "+", "-"]) + str(rng.randint(0, 330))
    if rng.random() < 0.5:
        text = "-" + text
    d = float(text)
    if math.isfinite(d) and ("." in text or "e" in text.lower()):
        lines.append("num\t%s\t%s" % (text, bits(d)))

with open("oracle.txt", "w", encoding="utf-8", newline="\n") as f:
    f.write("\n".join(lines) + "\n")
