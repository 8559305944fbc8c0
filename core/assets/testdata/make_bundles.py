#!/usr/bin/env python3
# Writes the asset archives the asset tests read, with Python's tarfile (run from this folder).
import hashlib
import io
import json
import tarfile

PICTURE = b"a picture's bytes" * 40
ANIMATION = b"an animation's bytes"


def digest(data):
    return hashlib.sha256(data).hexdigest()


def add(tar, name, data, kind=tarfile.REGTYPE, link=""):
    info = tarfile.TarInfo(name)
    info.type = kind
    info.size = len(data) if kind == tarfile.REGTYPE else 0
    info.linkname = link
    tar.addfile(info, io.BytesIO(data) if kind == tarfile.REGTYPE else None)


def write(path, entries, fmt=tarfile.USTAR_FORMAT):
    with tarfile.open(path, "w", format=fmt) as tar:
        for entry in entries:
            add(tar, *entry)


write("bundle.tar", [
    (digest(PICTURE) + ".webp", PICTURE),
    (digest(ANIMATION) + ".lottie.zst", ANIMATION),
    ("index.json", json.dumps({"missing": ["m1", 5, "m2"]}).encode()),
    (digest(b"something else") + ".webp", b"other bytes"),  # named by the digest of other bytes
    ("abc.webp", b"short"),
    ("README", b"no dot"),
    ("folder", b"", tarfile.DIRTYPE),
])
write("parent_entry.tar", [(digest(PICTURE) + ".webp", PICTURE), ("../x.webp", b"x")])
write("absolute_entry.tar", [(digest(PICTURE) + ".webp", PICTURE), ("/tmp/x.webp", b"x")])
write("symlink_entry.tar", [(digest(PICTURE) + ".webp", PICTURE), ("link.webp", b"", tarfile.SYMTYPE, "/etc/passwd")])
write("hardlink_entry.tar", [(digest(PICTURE) + ".webp", PICTURE), ("hard.webp", b"", tarfile.LNKTYPE, "x")])
with open("bundle.tar", "rb") as f:
    data = f.read()
with open("truncated.tar", "wb") as f:
    f.write(data[:1024 + 100])
print(digest(PICTURE), digest(ANIMATION))
