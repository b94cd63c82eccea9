#!/usr/bin/env python3
"""Writes resources/sounds/ring.wav, the invitation ring tone: our own, made here.

Two rings of 0.4 s (440 Hz and 480 Hz mixed, soft attack and release), 0.2 s apart, then 1.0 s
of silence: 2.0 s that the ringing window loops. 16 kHz, 16-bit mono PCM.
Usage: scripts/make-ring-tone.py [output]  (default: resources/sounds/ring.wav)
"""
import math
import os
import struct
import sys
import wave

RATE = 16000
out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "sounds", "ring.wav")


def ring(seconds):
    n = int(RATE * seconds)
    ramp = int(RATE * 0.02)
    for i in range(n):
        t = i / RATE
        env = min(1.0, i / ramp, (n - 1 - i) / ramp)
        yield 0.35 * env * (math.sin(2 * math.pi * 440 * t) + math.sin(2 * math.pi * 480 * t)) / 2


def silence(seconds):
    return [0.0] * int(RATE * seconds)


samples = list(ring(0.4)) + silence(0.2) + list(ring(0.4)) + silence(1.0)
with wave.open(out, "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(RATE)
    w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))
