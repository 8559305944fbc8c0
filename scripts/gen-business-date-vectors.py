#!/usr/bin/env python3
"""Writes rules/testdata/business_date_vectors.txt: business dates computed with Python's zoneinfo.

Around the clock changes of Africa/Cairo (2023-2025, which moves its clocks at midnight) and, for
the opposite direction at midnight, America/Havana; with a fixed zone and UTC beside them. Then
the years 2038-2060, past the transitions the zone files list, where each zone's closing rule
decides: the days around every change in Africa/Cairo, Europe/London, America/New_York,
America/Santiago and Australia/Lord_Howe, and the first of July of each year.

Line formats (instants are Unix seconds):
  day ZONE YYYY-MM-DD -> START END          business_day_bounds (start included, end excluded)
  local ZONE SECONDS -> YYYY-MM-DD YYMMDD   local_date_in and date_code_yymmdd
  week YYYY-MM-DD -> YYYY-MM-DD             start_of_week

Run: python3 scripts/gen-business-date-vectors.py
"""

import argparse
import os
import random
import sys
from datetime import date, datetime, timedelta, timezone
from zoneinfo import ZoneInfo

UTC = timezone.utc


def instants_showing(zone, day, hour, minute):
    """The Unix seconds at which the zone's clock shows that wall time: none, one or two."""
    naive = datetime(day.year, day.month, day.day, hour, minute)
    found = set()
    for fold in (0, 1):
        utc = naive.replace(tzinfo=zone, fold=fold).astimezone(UTC)
        if utc.astimezone(zone).replace(tzinfo=None) == naive:
            found.add(int(utc.timestamp()))
    return sorted(found)


def day_start(zone, day):
    for hour, minute in ((0, 0), (0, 30), (1, 0), (1, 30)):
        found = instants_showing(zone, day, hour, minute)
        if found:
            return found[0]
    return int(datetime(day.year, day.month, day.day, tzinfo=UTC).timestamp())


def local_date(zone, seconds):
    return datetime.fromtimestamp(seconds, UTC).astimezone(zone).date()


def transitions(zone, first, last):
    """Unix seconds of the zone's offset changes between two dates, found hour by hour."""
    out = []
    t = int(datetime(first.year, first.month, first.day, tzinfo=UTC).timestamp())
    end = int(datetime(last.year, last.month, last.day, tzinfo=UTC).timestamp())
    prev = datetime.fromtimestamp(t, zone).utcoffset()
    while t < end:
        t += 900
        off = datetime.fromtimestamp(t, zone).utcoffset()
        if off != prev:
            out.append(t)
            prev = off
    return out


def changes_between(zone, first, last):
    """Like `transitions`, for long spans: a daily scan, then bisection to the second."""
    def offset(t):
        return datetime.fromtimestamp(t, zone).utcoffset()

    out = []
    t = int(datetime(first.year, first.month, first.day, tzinfo=UTC).timestamp())
    end = int(datetime(last.year, last.month, last.day, tzinfo=UTC).timestamp())
    while t < end:
        nxt = t + 86400
        if offset(nxt) != offset(t):
            a, b = t, nxt
            while b - a > 1:
                m = (a + b) // 2
                if offset(m) == offset(t):
                    a = m
                else:
                    b = m
            out.append(b)
        t = nxt
    return out


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=20230428)
    parser.add_argument("--out", default=os.path.join(root, "rules", "testdata", "business_date_vectors.txt"))
    args = parser.parse_args()
    rng = random.Random(args.seed)
    lines = []
    first, last = date(2023, 1, 1), date(2025, 12, 31)

    # Every day of the three years in Cairo; the days around the changes elsewhere.
    cairo = ZoneInfo("Africa/Cairo")
    d = first
    while d <= last:
        lines.append(f"day Africa/Cairo {d} -> {day_start(cairo, d)} {day_start(cairo, d + timedelta(days=1))}")
        d += timedelta(days=1)
    for name in ("America/Havana", "Etc/GMT-2", "UTC"):
        zone = ZoneInfo(name)
        days = {first, last, date(2024, 2, 29)}
        for t in transitions(zone, first, last):
            for k in range(-2, 3):
                days.add(local_date(zone, t) + timedelta(days=k))
        for day in sorted(days):
            lines.append(f"day {name} {day} -> {day_start(zone, day)} {day_start(zone, day + timedelta(days=1))}")

    # Instants every 15 minutes across each change, and random ones over the three years.
    for name in ("Africa/Cairo", "America/Havana", "Etc/GMT-2", "UTC"):
        zone = ZoneInfo(name)
        instants = set()
        for t in transitions(zone, first, last):
            instants.update(range(t - 36 * 3600, t + 36 * 3600 + 1, 900))
            instants.update((t - 1, t, t + 1))
        lo = int(datetime(2023, 1, 1, tzinfo=UTC).timestamp())
        hi = int(datetime(2026, 1, 1, tzinfo=UTC).timestamp())
        instants.update(rng.randrange(lo, hi) for _ in range(300))
        instants.add(int(datetime(2100, 6, 1, 12, tzinfo=UTC).timestamp()))
        for t in sorted(instants):
            ld = local_date(zone, t)
            lines.append(f"local {name} {t} -> {ld} {ld.strftime('%y%m%d')}")

    for _ in range(300):
        day = date(2000, 1, 1) + timedelta(days=rng.randrange(0, 40000))
        lines.append(f"week {day} -> {day - timedelta(days=(day.weekday() + 2) % 7)}")

    for name in ("Africa/Cairo", "Europe/London", "America/New_York", "America/Santiago", "Australia/Lord_Howe"):
        zone = ZoneInfo(name)
        days = {date(year, 7, 1) for year in range(2038, 2061)}
        for t in changes_between(zone, date(2038, 1, 1), date(2061, 1, 1)):
            for k in (-1, 0, 1):
                days.add(local_date(zone, t) + timedelta(days=k))
        for day in sorted(days):
            lines.append(f"day {name} {day} -> {day_start(zone, day)} {day_start(zone, day + timedelta(days=1))}")

    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    with open(args.out, "w") as f:
        f.write("# Generated by scripts/gen-business-date-vectors.py from Python's zoneinfo; do not edit.\n")
        f.write("\n".join(lines) + "\n")
    print(f"wrote {len(lines)} cases to {args.out}", file=sys.stderr)


if __name__ == "__main__":
    main()
