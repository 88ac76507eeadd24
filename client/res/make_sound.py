#!/usr/bin/env python3
"""Writes the client's prompt sound, played when a request waits for the
chairman's answer ("sound\\msg.wav" beside the program):

    make_sound.py OUT.wav

A two-note chime (E6 then A6, each with its octave, fading out), about half
a second of 16-bit mono PCM at 22050 Hz: a plain RIFF wave that every
system's player takes.
"""
import math
import os
import struct
import sys

RATE = 22050
NOTES = [(1318.5, 0.0), (1760.0, 0.16)]  # frequency (Hz), start (s)
LENGTH = 0.56  # s
VOLUME = 0.45


def samples():
    count = int(RATE * LENGTH)
    out = []
    for i in range(count):
        t = i / RATE
        value = 0.0
        for frequency, start in NOTES:
            if t < start:
                continue
            age = t - start
            # A 4 ms rise against clicks, then an exponential fade.
            envelope = min(1.0, age / 0.004) * math.exp(-age * 9.0)
            value += envelope * (math.sin(2 * math.pi * frequency * age) +
                                 0.3 * math.sin(4 * math.pi * frequency * age))
        # The last 20 ms fall to silence.
        tail = min(1.0, (count - i) / (0.02 * RATE))
        out.append(int(max(-1.0, min(1.0, value * VOLUME * tail)) * 32767))
    return out


def wave_bytes(pcm):
    data = struct.pack("<%dh" % len(pcm), *pcm)
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)  # PCM, mono, 16 bits
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    out = sys.argv[1]
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "wb") as f:
        f.write(wave_bytes(samples()))


if __name__ == "__main__":
    main()
