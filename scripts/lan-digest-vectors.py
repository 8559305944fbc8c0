#!/usr/bin/env python3
"""The peer message log's hash and bucket vectors, computed independently with hashlib.

Writes core/lansync/testdata/digest_vectors.tsv (or, with --check, fails when the committed file
differs). Lines:
  key <TAB> key text <TAB> hash <TAB> bucket
  contribution <TAB> hash <TAB> ver <TAB> value
  digest <TAB> rows (key:ver,key:ver,...) <TAB> the 32 bucket strings joined by ","
The core's test (core/lansync/lan_log_test.cpp) reads the file and checks its own results.
"""
import hashlib
import pathlib
import sys

OUT = pathlib.Path(__file__).resolve().parent.parent / "core/lansync/testdata/digest_vectors.tsv"


def prefix64(data: bytes) -> int:
    return int.from_bytes(hashlib.sha256(data).digest()[:8], "big")


def key_hash(key: str) -> int:
    return prefix64(key.encode()) >> 1


def contribution(h: int, ver: int) -> int:
    return h if ver == 0 else prefix64(f"{h}:{ver}".encode())


def digest(rows):
    acc = [0] * 32
    for key, ver in rows:
        h = key_hash(key)
        acc[h % 32] ^= contribution(h, ver)
    return [f"{v:016x}" for v in acc]


KEYS = ["kline:abc", "create_order:1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633b", "kline:", "", "record_staff_drink:d1",
        "void_order:\u0645\u0631\u062d\u0628\u0627", "op:op"]
DIGESTS = [
    [],
    [("kline:abc", 0)],
    [("kline:abc", 1700000000000), ("create_order:a", 0), ("create_order:b", 0), ("kline:x", 5)],
]


def render() -> str:
    lines = []
    for k in KEYS:
        h = key_hash(k)
        lines.append(f"key\t{k}\t{h}\t{h % 32}")
    lines.append(f"contribution\t5\t7\t{contribution(5, 7)}")
    lines.append(f"contribution\t5\t0\t{contribution(5, 0)}")
    for rows in DIGESTS:
        lines.append("digest\t" + ",".join(f"{k}={v}" for k, v in rows) + "\t" + ",".join(digest(rows)))
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    text = render()
    if "--check" in sys.argv:
        if OUT.read_text(encoding="utf-8") != text:
            sys.exit(f"{OUT} differs from what hashlib computes; run {sys.argv[0]} to rewrite it")
        sys.exit(0)
    OUT.write_text(text, encoding="utf-8")
