#!/usr/bin/env python3
"""Writes assets/sounds/new_order.wav: the new-order chime, two soft bell tones (E6 then A6).

16-bit mono PCM at 22,050 Hz, 0.6 s. Each tone is a sine with a quieter octave partial under an
exponential decay and a 5 ms attack, so it starts and ends without a click. The output depends on
nothing but this script: run it again and the same bytes come out.

    scripts/make-chime.py            write the file
    scripts/make-chime.py --check    fail when the committed file differs from what it would write
"""
import io
import math
import os
import struct
import sys
import wave

RATE = 22050
LENGTH_S = 0.6
TONES = [(1318.51, 0.00), (1760.00, 0.14)]  # (Hz, start in s)
PEAK = 0.45 * 32767


def samples():
    n = int(RATE * LENGTH_S)
    out = []
    for i in range(n):
        t = i / RATE
        v = 0.0
        for freq, start in TONES:
            u = t - start
            if u < 0:
                continue
            attack = min(1.0, u / 0.005)
            decay = math.exp(-u * 9.0)
            v += attack * decay * (math.sin(2 * math.pi * freq * u) + 0.3 * math.sin(4 * math.pi * freq * u))
        # The tail fades to silence over the last 20 ms.
        tail = min(1.0, (n - 1 - i) / (RATE * 0.02))
        out.append(int(round(max(-1.0, min(1.0, v / 1.6)) * PEAK * tail)))
    return out


def render():
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", s) for s in samples()))
    return buf.getvalue()


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "assets", "sounds", "new_order.wav")
    data = render()
    if "--check" in sys.argv[1:]:
        with open(path, "rb") as f:
            if f.read() != data:
                sys.exit(path + " differs from what scripts/make-chime.py writes")
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
