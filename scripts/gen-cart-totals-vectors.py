#!/usr/bin/env python3
"""Writes core/cart/testdata/cart_totals_vectors.txt: random carts and their totals by Python's decimal.

The oracle prices a cart as the bill arithmetic says, written out here on its own: line gross =
quantity x (unit price + add-on prices x add-on quantities + optional prices); a combo line gives one
row per pick (quantity the line's, unit share + pick quantity x surcharge, add-on prices and optional
prices scaled by the pick quantity); a staff drink's cover is free-per-unit x quantity capped at the
line's total; a plain line's deal cut is held to 0..its total, and only a line without a cut takes its
reward units (covered at the row's truncated unit price). The subtotal is the sum of nets; the bill
discount (a fraction of it, or a fixed amount) is held to 0..subtotal; tax is inclusive
(taxable - round(taxable / (1 + rate))) or exclusive (round(taxable x rate), added). Rounding to
whole minor units is half away from zero. No service charge in cart totals.

Each cart is a block of lines, every number a decimal text:
  cart DKIND DVALUE TAX INCL
  plain QTY UNIT DEALCUT REWARDUNITS addons N (PRICE QTY)* opts N (PRICE)*
  staff QTY UNIT FREEPERUNIT addons N ... opts N ...
  combo QTY picks N (SHARE PQTY SURCHARGE addons N ... opts N ...)*
  row QTY UNIT REWARDUNITS STAFFCOVER DEALCUT addons N ... opts N ...    (the oracle's own rows)
  expect ITEMS SUBTOTAL DISCOUNT TAX SERVICE TOTAL
  end
DVALUE and TAX are the shortest text of a double (Python's repr), as the terminal reads them.

Run: python3 scripts/gen-cart-totals-vectors.py  (--seed, --count and --out for one-off soaks).
"""

import argparse
import os
import random
from decimal import ROUND_HALF_UP, Decimal, getcontext

getcontext().prec = 200


def round_away(d):
    return int(d.quantize(Decimal(1), rounding=ROUND_HALF_UP))


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def extras(addons, opts):
    return sum(p * q for p, q in addons) + sum(opts)


def rand_addons(r):
    return [(r.choice([0, 50, 150, 300, -20]), r.randint(0, 3)) for _ in range(r.randint(0, 2))]


def rand_opts(r):
    return [r.choice([0, 75, 200, 999]) for _ in range(r.randint(0, 2))]


def fmt_extras(addons, opts):
    parts = ["addons", str(len(addons))]
    for p, q in addons:
        parts += [str(p), str(q)]
    parts += ["opts", str(len(opts))] + [str(o) for o in opts]
    return parts


def make_cart(r):
    lines = []
    for _ in range(r.randint(0, 7)):
        kind = r.choice(["plain", "plain", "plain", "staff", "combo"])
        if kind == "combo":
            picks = []
            for _ in range(r.randint(1, 3)):
                picks.append((r.randint(0, 4000), r.randint(1, 3), r.choice([0, 0, 150, 500]), rand_addons(r), rand_opts(r)))
            lines.append(("combo", r.randint(1, 3), picks))
        elif kind == "staff":
            lines.append(("staff", r.randint(1, 4), r.randint(0, 3000), r.choice([0, 500, 1000, 2000, 5000]),
                          rand_addons(r), rand_opts(r)))
        else:
            qty = r.randint(1, 6)
            unit = r.randint(0, 5000)
            cut = r.choice([0, 0, r.randint(1, 3000), r.randint(0, 40000), -100])
            reward = r.choice([0, 0, 1, 2, 7])
            lines.append(("plain", qty, unit, cut, reward, rand_addons(r), rand_opts(r)))
    dkind = r.choice([0, 1, 1, 2, 2])
    dvalue = {0: 0.0, 1: r.choice([0.1, 0.125, 0.15, 0.3333, 1.0, 0.05]),
              2: r.choice([500.0, 1500.0, 2500.5, 99999.0, 0.5])}[dkind]
    tax = r.choice([0.0, 0.14, 0.05, 0.0825, 0.15, 0.333])
    incl = r.choice([0, 1])
    return lines, dkind, dvalue, tax, incl


def rows_of(lines):
    """The oracle's rows: (qty, unit, reward_units, staff_cover, deal_cut, addons, opts)."""
    rows = []
    for line in lines:
        if line[0] == "combo":
            _, q, picks = line
            for share, p, sur, addons, opts in picks:
                rows.append((q, share + p * sur, 0, 0, 0, [(a * p, aq) for a, aq in addons], [o * max(p, 0) for o in opts]))
        elif line[0] == "staff":
            _, q, unit, free, addons, opts = line
            total = q * (unit + extras(addons, opts))
            cover = min(q * free if q >= 1 and free >= 1 else 0, max(total, 0))
            rows.append((q, unit, 0, cover, 0, addons, opts))
        else:
            _, q, unit, cut, reward, addons, opts = line
            total = q * (unit + extras(addons, opts))
            deal = min(max(cut, 0), max(total, 0))
            rows.append((q, unit, reward if deal == 0 else 0, 0, deal, addons, opts))
    return rows


def price(rows, dkind, dvalue, tax, incl):
    subtotal = 0
    for q, unit, reward, staff, deal, addons, opts in rows:
        gross = q * (unit + extras(addons, opts))
        deal = min(max(deal, 0), max(gross, 0))
        amount = gross - deal
        per_unit = trunc_div(amount, q) if q >= 1 else 0
        if reward != 0:
            cap = min(max(amount, 0), max(per_unit, 0) * max(reward, 0))
            net = amount - min(max(amount, 0), cap)
        else:
            net = amount - min(max(staff, 0), max(amount, 0))
        subtotal += net
    if dkind == 0:
        discount = 0
    elif dkind == 1:
        discount = round_away(Decimal(subtotal) * Decimal(repr(dvalue)))
    else:
        discount = round_away(Decimal(repr(dvalue)))
    discount = min(max(discount, 0), max(subtotal, 0))
    taxable = max(subtotal - discount, 0)
    rate = Decimal(repr(tax))
    if incl:
        tax_minor = taxable - round_away(Decimal(taxable) / (1 + rate))
        total = taxable
    else:
        tax_minor = round_away(Decimal(taxable) * rate)
        total = taxable + tax_minor
    return subtotal, discount, tax_minor, 0, total


def write_cart(out, cart):
    lines, dkind, dvalue, tax, incl = cart
    out.append(f"cart {dkind} {dvalue!r} {tax!r} {incl}")
    for line in lines:
        if line[0] == "combo":
            _, q, picks = line
            parts = ["combo", str(q), "picks", str(len(picks))]
            for share, p, sur, addons, opts in picks:
                parts += [str(share), str(p), str(sur)] + fmt_extras(addons, opts)
            out.append(" ".join(parts))
        elif line[0] == "staff":
            _, q, unit, free, addons, opts = line
            out.append(" ".join(["staff", str(q), str(unit), str(free)] + fmt_extras(addons, opts)))
        else:
            _, q, unit, cut, reward, addons, opts = line
            out.append(" ".join(["plain", str(q), str(unit), str(cut), str(reward)] + fmt_extras(addons, opts)))
    rows = rows_of(lines)
    for q, unit, reward, staff, deal, addons, opts in rows:
        out.append(" ".join(["row", str(q), str(unit), str(reward), str(staff), str(deal)] + fmt_extras(addons, opts)))
    items = sum(line[1] for line in lines)
    subtotal, discount, tax_minor, service, total = price(rows, dkind, dvalue, tax, incl)
    out.append(f"expect {items} {subtotal} {discount} {tax_minor} {service} {total}")
    out.append("end")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seed", type=int, default=20261217)
    ap.add_argument("--count", type=int, default=400)
    ap.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "core", "cart", "testdata",
                                                  "cart_totals_vectors.txt"))
    args = ap.parse_args()
    r = random.Random(args.seed)
    out = ["# Generated by scripts/gen-cart-totals-vectors.py; do not edit."]
    for _ in range(args.count):
        write_cart(out, make_cart(r))
    with open(args.out, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
