#!/usr/bin/env python3
"""Writes rules/testdata/money_vectors.txt: expected results of the money rules on random inputs.

The oracle is Python's decimal module at 1000 digits with a model of the 96-bit decimal: a product
or quotient that does not fit is rounded half to even at the largest scale <= 28 whose mantissa is
below 2^96 (an exact quotient takes the smallest scale that holds it). Rounding to whole minor units
is ROUND_HALF_UP (half away from zero) or ROUND_HALF_EVEN, as each rule says. Integer rules use
Python's exact integers.

Line formats (floats are the double's 64-bit pattern in hex; decimals are plain texts):
  tax S X TAX SC INCL STAX -> DISCOUNT SERVICE TAX TOTAL PRETAX
  percent KIND BASE VALUE -> AMOUNT                 KIND: rate | fixed
  bps FLOATBITS -> BPS                              rate_to_bps
  round_even DECIMAL -> INT                         decimal_round_to_i64
  divhalf A B -> Q                                  div_round_half_up
  prorata TOTAL A B BEFORE NOW -> SHARE_A SHARE_B
  split TOTAL W1,W2,... -> S1,S2,...
  costs Q@C;Q@-;... -> total N partial | none partial | invalid     (Q and C float bits, - for no cost)
  lines DKIND DVALUE TAX SC INCL STAX ROWS -> REWARD STAFF SUBTOTAL DISCOUNT SERVICE TAX TOTAL PRETAX NETS
        ROWS: amount:unit:reward_units:staff_cover,...   NETS: reward_cover:net,...
  discount KIND DTYPE VALUE AMOUNT PERCENT BASE -> AMOUNT PERCENT   (- for none)

Run: python3 scripts/gen-money-vectors.py  (--seed and --out for one-off soaks).
"""

import argparse
import math
import os
import random
import struct
import sys
from decimal import Context, Decimal, Inexact, ROUND_HALF_EVEN, ROUND_HALF_UP

LIMIT = 2 ** 96
MAX_SCALE = 28
I64_MIN, I64_MAX = -2 ** 63, 2 ** 63 - 1
CTX = Context(prec=1000, rounding=ROUND_HALF_EVEN, Emax=10 ** 6, Emin=-10 ** 6, traps=[])


# ---- the 96-bit decimal model ------------------------------------------------------------

def scale_of(d):
    return max(0, -d.as_tuple().exponent)


def fit(value, max_scale):
    """value at the largest scale <= min(max_scale, 28) whose half-even mantissa fits; None if none."""
    for t in range(min(max_scale, MAX_SCALE), -1, -1):
        q = value.quantize(Decimal(1).scaleb(-t), rounding=ROUND_HALF_EVEN, context=CTX)
        if abs(int(q.scaleb(t, context=CTX))) < LIMIT:
            return q
    return None


def dmul(a, b):
    if a is None or b is None:
        return None
    return fit(CTX.multiply(a, b), scale_of(a) + scale_of(b))


def dadd(a, b):
    if a is None or b is None:
        return None
    return fit(CTX.add(a, b), max(scale_of(a), scale_of(b)))


def ddiv(a, b):
    if a is None or b is None or b.is_zero():
        return None
    base = max(0, scale_of(a) - scale_of(b))
    CTX.clear_flags()
    q = CTX.divide(a, b)
    if not CTX.flags[Inexact]:
        t = base if q.is_zero() else max(base, -q.normalize(CTX).as_tuple().exponent)
        if t <= MAX_SCALE:
            exact = q.quantize(Decimal(1).scaleb(-t), context=CTX)
            if abs(int(exact.scaleb(t, context=CTX))) < LIMIT:
                return exact
    return fit(q, MAX_SCALE)


def to_int(d, rounding):
    """Rounded to 0 places; 0 when there is no value or no int64 form."""
    if d is None:
        return 0
    v = int(d.quantize(Decimal(1), rounding=rounding, context=CTX))
    return v if I64_MIN <= v <= I64_MAX else 0


def away(d):
    return to_int(d, ROUND_HALF_UP)


def even(d):
    return to_int(d, ROUND_HALF_EVEN)


def from_float(x):
    """decimal_from_f64: the shortest round-trip digits, written positionally, read by the parser."""
    if not math.isfinite(x):
        return Decimal(0)
    shortest = Decimal(repr(x))
    places = 0 if shortest.is_zero() else max(0, -shortest.normalize(CTX).as_tuple().exponent)
    r = fit(shortest, places)
    return Decimal(0) if r is None else r


def dtext(d):
    """Positional text that keeps the scale (never an exponent)."""
    return format(d, "f")


def clamp(v, lo, hi):
    return max(lo, min(hi, v))


# ---- the rules -------------------------------------------------------------------------------

def fraction_to_bps(d):
    if d > 1:
        d = ddiv(d, Decimal(100))
    return clamp(even(dmul(d, Decimal(10000))), 0, 10000)


def percent_of_amount(base, kind, value):
    if kind == "none":
        return 0
    taken = away(dmul(Decimal(base), value)) if kind == "rate" else away(value)
    return clamp(taken, 0, max(base, 0))


def tax_and_service(s, x, tax, sc, incl, staxable):
    discount = clamp(x, 0, max(s, 0))
    net = max(s - discount, 0)
    service = away(dmul(Decimal(net), sc))
    total = net + service
    taxable = total if staxable else net
    if incl:
        divisor = dadd(Decimal(1), tax)
        if divisor is None:
            excl = 0
        elif divisor.is_zero():
            excl = taxable
        else:
            excl = away(ddiv(Decimal(taxable), divisor))
        t = taxable - excl
    else:
        t = away(dmul(Decimal(taxable), tax))
        total += t
    return discount, service, t, total, total - t


def pro_rata(total, a, b, before, now):
    if total <= 0:
        return 0, 0
    cum = min(max(before, 0) + max(now, 0), total)
    prev = clamp(before, 0, total)

    def share(part, x):
        p = max(part, 0)
        if p == 0 or x == 0:
            return 0
        return away(ddiv(dmul(Decimal(p), Decimal(x)), Decimal(total)))

    return share(a, cum) - share(a, prev), share(b, cum) - share(b, prev)


def split(total, weights):
    if not weights:
        return []
    t = max(total, 0)
    w = [max(x, 0) for x in weights]
    if sum(w) == 0:
        w = [1] * len(w)
    big_w = sum(w)
    out, s, prev = [], 0, 0
    for x in w:
        s += x
        c = (2 * s * t + big_w) // (2 * big_w)
        out.append(c - prev)
        prev = c
    return out


def half_away_float(x):
    return int(Decimal(x).quantize(Decimal(1), rounding=ROUND_HALF_UP))


def costs(entries):
    if not entries:
        return "none false"
    total, costed = -0.0, 0
    for q, c in entries:
        if q < 0 or not math.isfinite(q):
            return "invalid"
        if c is not None and (c < 0 or not math.isfinite(c)):
            return "invalid"
        if c is None:
            continue
        total += q * c
        costed += 1
    partial = "true" if costed < len(entries) else "false"
    if costed == 0:
        return "none true"
    if not math.isfinite(total):
        return "invalid"
    r = half_away_float(total)
    if r > 2 ** 63:
        return "invalid"
    return f"total {min(r, I64_MAX)} {partial}"


def bill_lines(rows, dkind, dvalue, tax, sc, incl, staxable):
    nets, base, rsum, ssum = [], 0, 0, 0
    for amount, unit, reward_units, staff in rows:
        cap = min(max(amount, 0), max(unit, 0) * max(reward_units, 0))
        after = amount - staff
        reward = min(max(after, 0), cap)
        net = after - reward
        nets.append((reward, net))
        base += net
        rsum += reward
        ssum += staff
    d, service, t, total, pretax = tax_and_service(base, percent_of_amount(base, dkind, dvalue), tax, sc, incl,
                                                   staxable)
    return rsum, ssum, base, d, service, t, total, pretax, nets


def discount_amount(kind, dtype, value, amount, percent, base):
    def bps_amount(bps):
        return away(ddiv(dmul(Decimal(base), Decimal(bps)), Decimal(10000)))

    if kind == "manual_percent":
        bps = clamp(percent if percent is not None else 0, 0, 10000)
        return bps_amount(bps), bps
    if kind == "manual_amount":
        return clamp(amount if amount is not None else 0, 0, max(base, 0)), None
    if value is None:
        return None
    if dtype == "percentage":
        bps = fraction_to_bps(value)
        return bps_amount(bps), bps
    return clamp(even(value), 0, max(base, 0)), None


# ---- inputs ------------------------------------------------------------------------------------

def bits(x):
    return "%016x" % struct.unpack("<Q", struct.pack("<d", x))[0]


def amount(rng, signed=False):
    k = rng.random()
    if k < 0.3:
        v = rng.randrange(0, 10_000)
    elif k < 0.8:
        v = rng.randrange(0, 10 ** rng.randint(4, 10))
    else:
        v = rng.randrange(0, 10 ** rng.randint(10, 14))
    return -v if signed and rng.random() < 0.15 else v


def rate(rng):
    fixed = ["0", "0.14", "0.05", "0.1", "0.12", "0.125", "0.15", "0.005", "0.333333", "1", "0.0", "0.14000"]
    k = rng.random()
    if k < 0.5:
        return Decimal(rng.choice(fixed))
    if k < 0.9:
        dp = rng.randint(1, 8)
        return Decimal(rng.randrange(0, 10 ** dp // 2 + 1)).scaleb(-dp)
    return Decimal(rng.choice(["-1", "-0.5", "2.5", "0.0000000000000000000000000001", "-0.99999999"]))


def rand_float_rate(rng):
    k = rng.random()
    if k < 0.35:
        return round(rng.uniform(0, 1), rng.randint(1, 6))
    if k < 0.6:
        return round(rng.uniform(0, 200), rng.randint(0, 5))
    if k < 0.7:
        return -round(rng.uniform(0, 2), rng.randint(1, 4))
    if k < 0.9:
        return math.copysign(rng.random() * 10.0 ** rng.randint(-12, 25), rng.random() - 0.2)
    return rng.choice([0.5, 1.0, 1.00005, 0.00005, 0.00015, 0.00025, 100.0, 100.00005, 0.12345, 0.123450001])


def decimal_text(rng):
    dp = rng.choice([0, 0, 1, 2, 3, rng.randint(0, 10)])
    v = Decimal(rng.randrange(-10 ** rng.randint(1, 15), 10 ** rng.randint(1, 15))).scaleb(-dp)
    if rng.random() < 0.3:  # exact halves
        v = Decimal(rng.randrange(-10 ** 6, 10 ** 6)) + Decimal("0.5")
    return v


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=20250114)
    parser.add_argument("--out", default=os.path.join(root, "rules", "testdata", "money_vectors.txt"))
    args = parser.parse_args()
    rng = random.Random(args.seed)
    out = []

    for _ in range(600):
        s = amount(rng, signed=True)
        x = rng.choice([0, amount(rng, signed=True), rng.randrange(0, max(s, 1) + 1), s + 1])
        tax, sc = rate(rng), rate(rng)
        incl, staxable = rng.random() < 0.5, rng.random() < 0.5
        r = tax_and_service(s, x, tax, sc, incl, staxable)
        out.append(f"tax {s} {x} {dtext(tax)} {dtext(sc)} {int(incl)} {int(staxable)} -> " + " ".join(map(str, r)))

    for _ in range(300):
        base = amount(rng, signed=True)
        if rng.random() < 0.5:
            v = rate(rng) if rng.random() < 0.7 else Decimal(rng.randrange(0, 10 ** 6)).scaleb(-rng.randint(0, 6))
            out.append(f"percent rate {base} {dtext(v)} -> {percent_of_amount(base, 'rate', v)}")
        else:
            v = decimal_text(rng)
            out.append(f"percent fixed {base} {dtext(v)} -> {percent_of_amount(base, 'fixed', v)}")

    for _ in range(500):
        x = rand_float_rate(rng)
        out.append(f"bps {bits(x)} -> {fraction_to_bps(from_float(x))}")

    for _ in range(200):
        d = decimal_text(rng)
        out.append(f"round_even {dtext(d)} -> {even(d)}")

    for a, b in [(I64_MAX, 1), (I64_MIN, 1), (I64_MAX, I64_MAX), (I64_MIN, I64_MAX), (I64_MIN, 2), (-1, 2), (1, 2)]:
        out.append(f"divhalf {a} {b} -> {(2 * a + b) // (2 * b)}")
    for _ in range(300):
        a = rng.randrange(-10 ** rng.randint(1, 18), 10 ** rng.randint(1, 18))
        b = rng.choice([0, -rng.randrange(1, 100), rng.randrange(1, 10), rng.randrange(1, 10 ** rng.randint(1, 18))])
        q = 0 if b <= 0 else (2 * a + b) // (2 * b)
        out.append(f"divhalf {a} {b} -> {q}")

    for _ in range(400):
        total = rng.choice([0, -5, rng.randrange(1, 10 ** rng.randint(1, 14))])
        a = rng.randrange(0, max(total, 1) + 1) if rng.random() < 0.8 else amount(rng, signed=True)
        b = rng.randrange(0, max(total, 1) + 1) if rng.random() < 0.8 else amount(rng, signed=True)
        before = rng.choice([0, rng.randrange(0, max(total, 1) + 1), -rng.randrange(1, 100), total + 7])
        now = rng.choice([rng.randrange(0, max(total, 1) + 1), -3, total])
        sa, sb = pro_rata(total, a, b, before, now)
        out.append(f"prorata {total} {a} {b} {before} {now} -> {sa} {sb}")

    for _ in range(200):
        n = rng.randint(1, 12)
        total = rng.choice([0, -9, rng.randrange(1, 10 ** rng.randint(1, 18))])
        kind = rng.random()
        if kind < 0.1:
            w = [0] * n
        elif kind < 0.2:
            w = [rng.randrange(2 ** 62, 2 ** 63) for _ in range(n)]  # sums beyond 64 bits
        else:
            w = [rng.choice([0, -rng.randrange(1, 50), rng.randrange(1, 10 ** rng.randint(1, 9))]) for _ in range(n)]
        out.append(f"split {total} {','.join(map(str, w))} -> {','.join(map(str, split(total, w)))}")

    for _ in range(250):
        entries = []
        for _ in range(rng.randint(0, 6)):
            q = rng.choice([round(rng.uniform(0, 50), rng.randint(0, 3)), 0.5, 2.0, float(rng.randint(0, 9))])
            if rng.random() < 0.03:
                q = rng.choice([-1.0, math.nan, math.inf])
            c = rng.choice([None, round(rng.uniform(0, 5000), rng.randint(0, 4)), 1.25, 0.5, 0.1])
            if c is not None and rng.random() < 0.03:
                c = rng.choice([-0.5, math.nan, -math.inf])
            if rng.random() < 0.02:
                q, c = 1e300, 1e300
            entries.append((q, c))
        text = ";".join(f"{bits(q)}@{'-' if c is None else bits(c)}" for q, c in entries) or "empty"
        out.append(f"costs {text} -> {costs(entries)}")

    for _ in range(400):
        rows = []
        for _ in range(rng.randint(0, 8)):
            unit = rng.choice([rng.randrange(0, 5000), -rng.randrange(1, 100)])
            qty = rng.randint(1, 5)
            amt = unit * qty - rng.choice([0, 0, rng.randrange(0, 300)])
            reward = rng.choice([0, 0, 1, 2, 7, -1])
            staff = rng.choice([0, 0, rng.randrange(0, 6000), -rng.randrange(1, 100)])
            rows.append((amt, unit, reward, staff))
        dkind = rng.choice(["none", "rate", "fixed"])
        dvalue = {"none": Decimal(0), "rate": rate(rng), "fixed": decimal_text(rng)}[dkind]
        tax, sc = rate(rng), rate(rng)
        incl, staxable = rng.random() < 0.5, rng.random() < 0.5
        r = bill_lines(rows, dkind, dvalue, tax, sc, incl, staxable)
        row_text = ",".join(":".join(map(str, row)) for row in rows) or "empty"
        nets = ",".join(f"{c}:{n}" for c, n in r[8]) or "empty"
        out.append(f"lines {dkind} {dtext(dvalue)} {dtext(tax)} {dtext(sc)} {int(incl)} {int(staxable)} {row_text} -> "
                   + " ".join(map(str, r[:8])) + " " + nets)

    def opt(v):
        return "-" if v is None else str(v)

    for _ in range(400):
        kind = rng.choice(["manual_percent", "manual_amount", "preset", "other"])
        dtype = rng.choice(["percentage", "fixed", "-", "Percentage"])
        value = rng.choice([None, rate(rng), decimal_text(rng),
                            Decimal(rng.randrange(0, 10 ** 6)).scaleb(-rng.randint(0, 6)),
                            Decimal(rng.randrange(0, 200))])
        amt = rng.choice([None, amount(rng, signed=True)])
        pct = rng.choice([None, rng.randrange(-100, 20000), rng.randrange(0, 10001)])
        base = amount(rng, signed=True)
        r = discount_amount(kind, None if dtype == "-" else dtype, value, amt, pct, base)
        res = "none" if r is None else f"{opt(r[0])} {opt(r[1])}"
        value_text = "-" if value is None else dtext(value)
        out.append(f"discount {kind} {dtype} {value_text} {opt(amt)} {opt(pct)} {base} -> {res}")

    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    with open(args.out, "w") as f:
        f.write("# Generated by scripts/gen-money-vectors.py; do not edit.\n")
        f.write("\n".join(out) + "\n")
    print(f"wrote {len(out)} cases to {args.out}", file=sys.stderr)


if __name__ == "__main__":
    main()
