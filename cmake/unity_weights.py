#!/usr/bin/env python3
"""Writes cmake/VeltoUnityWeights.cmake from measured ci builds.

Usage: cmake/unity_weights.py <build dir> <log>... --targets <target>...

The targets named are the ones whose batches are packed by weight; a target that its fixed batch
size packs as well (the measured sums of its packed batches were no smaller) is better left out.

Each <log> holds one line per compile, "<peak KB> <user s> <system s> <wall s> <object>", as a
compiler launcher wrapping /usr/bin/time writes it (configure the ci preset with
-DVELTO_CCACHE=<launcher> and build cold). The first log is of the targets' batches of a fixed
count of files; later logs may add builds of other packings whose batch sources are still in
<build dir> (CMake leaves the sources of batches it no longer makes). A file starts with an equal
share of what its first batch took over the memory a target's batches share; the shares of every
measured batch whose sum falls short of its peak are then raised in proportion until none does.
cmake/VeltoBuild.cmake packs the batches by these weights (velto_unity_pack_measured).
"""
import os, re, sys

SHARED_MB = 350

args = sys.argv[1:]
split = args.index('--targets')
build, logs, targets = os.path.abspath(args[0]), args[1:split], args[split + 1:]
source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
batches = []  # (files, peak MB, from the first log)
for n, log in enumerate(logs):
    for line in open(log):
        p = line.split()
        if len(p) < 5 or '/Unity/' not in p[4]:
            continue
        target = re.search(r'CMakeFiles/([^/]+)\.dir/', p[4]).group(1)
        unit = os.path.join(build, p[4][:-len('.o')])
        if target in targets and os.path.exists(unit):
            files = re.findall(r'#include "([^"]+)"', open(unit).read())
            batches.append((files, int(p[0]) * 1024 / 1e6, n == 0))
weight = {}
for files, peak, first in batches:
    if first:
        for f in files:
            weight[f] = max(0.0, peak - SHARED_MB) / len(files)
for _ in range(50):
    short = [(files, peak) for files, peak, _ in batches
             if all(f in weight for f in files) and SHARED_MB + sum(weight[f] for f in files) < peak - 0.5]
    if not short:
        break
    for files, peak in short:
        total = sum(weight[f] for f in files)
        for f in files:
            weight[f] = weight[f] * (peak - SHARED_MB) / total if total > 0 else (peak - SHARED_MB) / len(files)


def key(f):
    return '<build>/' + os.path.relpath(f, build) if f.startswith(build + '/') else os.path.relpath(f, source)


with open(os.path.join(source, 'cmake', 'VeltoUnityWeights.cmake'), 'w') as out:
    out.write('# Written by cmake/unity_weights.py from cold ci builds: about what each file adds to the peak\n'
              '# memory of the unity batch that compiles it, in MB (cmake/VeltoBuild.cmake,\n'
              '# velto_unity_pack_measured). <build>/ is a file the build generates.\n')
    out.write(f'set(VELTO_UNITY_SHARED_MB {SHARED_MB})\n')
    out.write('set(VELTO_UNITY_MEASURED\n    ' + '\n    '.join(targets) + ')\n')
    for k, mb in sorted((key(f), round(w + 0.5)) for f, w in weight.items()):
        out.write(f'set("VELTO_UNITY_WEIGHT_{k}" {mb})\n')
print(f'{len(weight)} files of {len(targets)} targets, {len(batches)} batches')
