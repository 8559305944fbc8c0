#!/usr/bin/env python3
"""Writes base/testdata/decimal_vectors.txt: expected results of the 96-bit decimal.

The oracle is Python's decimal module at 1000 digits (every sum and product of the operands is
exact there) plus an explicit model of the 96-bit / 28-place rule: a result that does not fit is
rounded half to even at the largest scale <= 28 whose mantissa is below 2^96.

Line formats (values are decimal texts that keep their scale; R is a value, "overflow" or "div0"):
  add A B R | sub A B R | mul A B R | div A B R
  round A DP MODE R        MODE: away (half away from zero), even (half to even), zero (toward zero)
  parse TEXT R             the plain-text parser
  float BITS R             BITS: the double's 64-bit pattern in hex

Run: python3 scripts/gen-decimal-vectors.py  (--seed, --factor and --out make larger or other
runs for a one-off soak against the build; the committed file uses the defaults.)
"""

import argparse
import math
import os
import random
import struct
import sys
from decimal import (Context, Decimal, Inexact, ROUND_DOWN, ROUND_HALF_EVEN, ROUND_HALF_UP)

LIMIT = 2 ** 96
MAX_MANTISSA = LIMIT - 1
MAX_SCALE = 28
CTX = Context(prec=1000, rounding=ROUND_HALF_EVEN, Emax=10 ** 6, Emin=-10 ** 6, traps=[])


def text(mantissa, scale, negative):
    """The decimal's text form: keeps the scale, zero never negative."""
    digits = str(mantissa).rjust(scale + 1, "0")
    body = digits if scale == 0 else digits[:-scale] + "." + digits[-scale:]
    return ("-" if negative and mantissa != 0 else "") + body


def operand_text(mantissa, scale, negative):
    return text(mantissa, scale, negative)


def as_decimal(mantissa, scale, negative):
    return Decimal((1 if negative else 0, tuple(int(c) for c in str(mantissa)), -scale))


def fit(value, max_scale):
    """value (exact) at the largest scale <= min(max_scale, 28) whose half-even rounded mantissa fits."""
    for t in range(min(max_scale, MAX_SCALE), -1, -1):
        q = value.quantize(Decimal(1).scaleb(-t), rounding=ROUND_HALF_EVEN, context=CTX)
        mantissa = abs(int(q.scaleb(t, context=CTX)))
        if mantissa < LIMIT:
            return text(mantissa, t, q.is_signed())
    return "overflow"


def scale_of(d):
    return -d.as_tuple().exponent


def op_add(a, b):
    return fit(CTX.add(a, b), max(scale_of(a), scale_of(b)))


def op_sub(a, b):
    return fit(CTX.subtract(a, b), max(scale_of(a), scale_of(b)))


def op_mul(a, b):
    return fit(CTX.multiply(a, b), scale_of(a) + scale_of(b))


def op_div(a, b):
    if b.is_zero():
        return "div0"
    base = max(0, scale_of(a) - scale_of(b))
    CTX.clear_flags()
    q = CTX.divide(a, b)
    if not CTX.flags[Inexact]:
        # Exact: the smallest scale >= base that holds it, when that fits.
        t = max(base, -q.normalize(CTX).as_tuple().exponent) if not q.is_zero() else base
        if t <= MAX_SCALE:
            mantissa = abs(int(q.scaleb(t, context=CTX)))
            if mantissa < LIMIT:
                return text(mantissa, t, q.is_signed())
    return fit(q, MAX_SCALE)


ROUNDINGS = {"away": ROUND_HALF_UP, "even": ROUND_HALF_EVEN, "zero": ROUND_DOWN}


def op_round(a, dp, mode):
    s = scale_of(a)
    if dp >= s:
        return text(abs(int(a.scaleb(s, context=CTX))), s, a.is_signed())
    q = a.quantize(Decimal(1).scaleb(-dp), rounding=ROUNDINGS[mode], context=CTX)
    return text(abs(int(q.scaleb(dp, context=CTX))), dp, q.is_signed())


def op_parse(t):
    frac = len(t.split(".", 1)[1]) if "." in t else 0
    return fit(Decimal(t), frac)


def op_float(x):
    if not math.isfinite(x):
        return "0"
    shortest = Decimal(repr(x))  # shortest round-trip digits
    # Written without exponent: as many places as the shortest digits need, none for integers.
    places = max(0, -shortest.normalize(CTX).as_tuple().exponent) if not shortest.is_zero() else 0
    r = fit(shortest, places)
    return "0" if r == "overflow" else r


# ---- operand generators -------------------------------------------------------------------

def rand_operand(rng, allow_zero=True):
    k = rng.random()
    scale = rng.choice([0, MAX_SCALE, rng.randint(0, MAX_SCALE), rng.randint(0, 4)])
    if k < 0.2:
        m = rng.randrange(0, 10 ** rng.randint(1, 6))
    elif k < 0.35:
        m = MAX_MANTISSA - rng.randrange(0, 1000)
    elif k < 0.7:
        m = rng.getrandbits(rng.randint(1, 96))
    else:
        m = rng.randrange(0, 10 ** rng.randint(1, 28))
    if not allow_zero and m == 0:
        m = 1
    return (m, scale, rng.random() < 0.4)


def money_amount(rng):
    return (rng.randrange(0, 10 ** rng.randint(1, 10)), rng.choice([0, 0, 2]), rng.random() < 0.1)


def money_rate(rng):
    fixed = [(14, 2, False), (1, 1, False), (114, 2, False), (5, 2, False), (125, 3, False),
             (1, 0, False), (15, 1, False), (3, 0, False), (7, 0, False), (12, 2, False)]
    if rng.random() < 0.5:
        return rng.choice(fixed)
    dp = rng.randint(1, 4)
    return (rng.randrange(0, 10 ** dp + 1), dp, False)


def rand_pair(rng):
    r = rng.random()
    if r < 0.25:
        return money_amount(rng), money_rate(rng)
    if r < 0.35:
        return money_rate(rng), money_rate(rng)
    return rand_operand(rng), rand_operand(rng)


MAX = (MAX_MANTISSA, 0, False)
SPECIAL_PAIRS = [
    (MAX, (5, 1, False)), (MAX, (4, 1, False)), (MAX, (1, 0, False)), ((MAX_MANTISSA, 0, True), (1, 0, True)),
    (MAX, (MAX_MANTISSA, 0, False)), (MAX, (MAX_MANTISSA, 28, False)), ((MAX_MANTISSA, 28, False), (MAX_MANTISSA, 28, False)),
    ((1, 28, False), (1, 0, False)), ((1, 28, False), (1, 28, False)), ((5, 28, False), (1, 1, False)),
    ((1, 0, False), (3, 0, False)), ((2, 0, False), (3, 0, False)), ((10, 0, False), (3, 0, False)),
    ((100, 0, False), (3, 0, False)), ((1, 0, False), (4, 0, False)), ((100, 2, False), (1, 0, False)),
    ((10, 0, False), (5, 1, False)), (MAX, (2, 0, False)), (MAX, (1, 1, False)), ((1, 28, False), (4, 0, False)),
    ((1, 0, False), (0, 0, False)), ((0, 3, False), (5, 0, False)), ((0, 0, False), (0, 2, False)),
    ((1, 0, False), MAX), (MAX, MAX), ((25, 1, True), (1, 0, False)), ((123456789, 0, False), (114, 2, False)),
    ((7, 0, False), (7, 0, False)), ((1, 0, False), (8, 0, False)), ((1, 0, False), (1024, 0, False)),
    ((MAX_MANTISSA, 1, False), (2, 0, False)), ((5, 0, False), (MAX_MANTISSA, 28, False)),
    # quotients whose 29 digits are 2^96 - 1 followed by more than half a unit: one place less
    ((46944596992857118651116573117, 0, False), (59252411646433368464847287356, 1, False)),
    ((45488946599097336459719409040, 0, True), (57415122546742705978956738372, 1, False)),
]

SPECIAL_ROUNDS = [
    ((25, 1, False), 0), ((25, 1, True), 0), ((35, 1, False), 0), ((35, 1, True), 0), ((245, 2, False), 1),
    ((5, 1, False), 0), ((1005, 3, False), 2), ((15, 1, True), 0), ((MAX_MANTISSA, 28, False), 0),
    ((MAX_MANTISSA, 28, True), 27), ((5, 28, False), 27), ((49999, 4, False), 0), ((50000, 4, True), 0),
]

SPECIAL_PARSE = [
    "79228162514264337593543950335", "79228162514264337593543950336", "-79228162514264337593543950335",
    "79228162514264337593543950335.5", "79228162514264337593543950335.49", "79228162514264337593543950334.5",
    "0.00000000000000000000000000005", "0.00000000000000000000000000015", "0.000000000000000000000000000050001",
    "-0.00000000000000000000000000005", "1.2345678901234567890123456789", "9.9999999999999999999999999999",
    "7.9228162514264337593543950335", "7.92281625142643375935439503355", "7.92281625142643375935439503365",
    "0.0000000000000000000000000001", "1.00000000000000000000000000000000000000000000000000001",
    "0.50000000000000000000000000000000000000000000000000000000000000000000000000000001",
    "00000000000000000000000000000000000000000000000012.50", "-0", "-0.000", "+7", ".5", "5.",
    "123456789012345678901234567890", "1" + "0" * 40 + ".5", "0." + "0" * 60 + "1", "0." + "9" * 60,
    "3.14159265358979323846264338327950288419716939937510",
]

SPECIAL_FLOATS = [0.1, 0.14, 12.5, 1e21, 1e-7, 0.1 + 0.2, math.nan, math.inf, -math.inf, 5e-324,
                  1.7976931348623157e308, -0.0, 0.0, 1e23, 2.0 ** 70, 7.922816251426434e28, 7.9e28, 8e28,
                  1e-28, 5e-29, 1.5e-28, 2.5e-28, 1.23456789e-20, 123456789.123, -2.675, 1e16, 2.0 ** 53 + 2,
                  0.30000000000000004, 100.0, 1e28, 1.0000000000000002, 9007199254740993.0]


def rand_float(rng):
    k = rng.random()
    if k < 0.3:  # money-like: a few decimal places
        return round(rng.uniform(-1e6, 1e6), rng.randint(0, 4))
    if k < 0.5:
        return rng.uniform(0, 1)
    if k < 0.8:  # any magnitude from tiny to beyond the range
        return math.copysign(rng.random() * 10.0 ** rng.randint(-35, 32), rng.random() - 0.3)
    bits = rng.getrandbits(64)  # raw patterns, NaN and infinities included
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


def rand_parse_text(rng):
    int_len = rng.choice([0, 1, 1, 3, rng.randint(0, 30)])
    frac_len = rng.choice([0, rng.randint(0, 28), rng.randint(25, 40), rng.randint(0, 60)])
    int_part = "".join(rng.choice("0123456789") for _ in range(int_len))
    frac_part = "".join(rng.choice("0123456789") for _ in range(frac_len))
    if not int_part and not frac_part:
        int_part = "0"
    sign = rng.choice(["", "", "-", "+"])
    if frac_part or rng.random() < 0.3:
        return sign + int_part + "." + frac_part if (int_part or frac_part) else sign + "0"
    return sign + int_part


def bits_of(x):
    return "%016x" % struct.unpack("<Q", struct.pack("<d", x))[0]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=20240715)
    parser.add_argument("--factor", type=float, default=1.0, help="multiplies the random case counts")
    parser.add_argument("--out", default=os.path.join(root, "base", "testdata", "decimal_vectors.txt"))
    args = parser.parse_args()
    rng = random.Random(args.seed)

    def n(count):
        return int(count * args.factor)

    lines = []

    def emit_binary(name, fn, a, b):
        da, db = as_decimal(*a), as_decimal(*b)
        lines.append(f"{name} {operand_text(*a)} {operand_text(*b)} {fn(da, db)}")

    ops = [("add", op_add, 450), ("sub", op_sub, 450), ("mul", op_mul, 650), ("div", op_div, 900)]
    for name, fn, count in ops:
        for a, b in SPECIAL_PAIRS:
            emit_binary(name, fn, a, b)
            emit_binary(name, fn, b, a)
        for _ in range(n(count)):
            a, b = rand_pair(rng)
            if name == "div" and rng.random() < 0.02:
                b = (0, rng.randint(0, 28), False)
            emit_binary(name, fn, a, b)

    for a, dp in SPECIAL_ROUNDS:
        for mode in ROUNDINGS:
            lines.append(f"round {operand_text(*a)} {dp} {mode} {op_round(as_decimal(*a), dp, mode)}")
    for _ in range(n(450)):
        a = rand_operand(rng) if rng.random() < 0.6 else money_amount(rng)
        dp = rng.randint(0, 28)
        mode = rng.choice(list(ROUNDINGS))
        lines.append(f"round {operand_text(*a)} {dp} {mode} {op_round(as_decimal(*a), dp, mode)}")

    for t in SPECIAL_PARSE:
        lines.append(f"parse {t} {op_parse(t)}")
    for _ in range(n(350)):
        t = rand_parse_text(rng)
        lines.append(f"parse {t} {op_parse(t)}")

    for x in SPECIAL_FLOATS:
        lines.append(f"float {bits_of(x)} {op_float(x)}")
    for _ in range(n(450)):
        x = rand_float(rng)
        lines.append(f"float {bits_of(x)} {op_float(x)}")

    out = args.out
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w") as f:
        f.write("# Generated by scripts/gen-decimal-vectors.py; do not edit.\n")
        f.write("\n".join(lines) + "\n")
    print(f"wrote {len(lines)} cases to {out}", file=sys.stderr)


if __name__ == "__main__":
    main()
