#!/usr/bin/env python3
"""Synthesises the menu and game music loops as WAV files (pure Python, no downloads).

Each track is a short chiptune: a chord progression played as a bouncy bass and arpeggio,
a pentatonic lead drawn from a fixed seed, and kick/hat percussion. Tags go into the
catalogue through "<file>.meta.json". Run from the repository root:
tools/sounds/make_music.py; it rewrites resources/Musics.
"""
import json
import math
import os
import random
import struct
import wave

RATE = 22050
OUT = os.path.join("resources", "Musics")

NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def freq(name, octave):
    semis = NOTE[name[0]] + (1 if name.endswith("#") else 0) + 12 * (octave - 4) - 9
    return 440.0 * 2 ** (semis / 12.0)


def square(phase, duty=0.5):
    return 1.0 if (phase % 1.0) < duty else -1.0


def triangle(phase):
    p = phase % 1.0
    return 4 * p - 1 if p < 0.5 else 3 - 4 * p


def render(track):
    bpm = track["bpm"]
    beat = 60.0 / bpm
    bars = track["bars"]
    total = int(RATE * beat * 4 * bars)
    out = [0.0] * total
    rng = random.Random(track["seed"])
    chords = track["chords"]
    scale = track["scale"]

    def add(start, length, fn, gain):
        s0 = int(start * RATE)
        n = int(length * RATE)
        for i in range(n):
            if s0 + i >= total:
                break
            t = i / RATE
            env = min(1.0, t / 0.005) * max(0.0, 1.0 - t / length) ** 1.5
            out[s0 + i] += gain * env * fn(t)

    for bar in range(bars):
        root, third, fifth = chords[bar % len(chords)]
        bar_start = bar * 4 * beat
        # Bass on every beat, octave jump on the off-beats.
        for b in range(4):
            f = freq(root, 2) * (2 if b % 2 else 1)
            add(bar_start + b * beat, beat * 0.9, lambda t, f=f: triangle(f * t), 0.35)
        # Arpeggio in eighths.
        notes = [root, third, fifth, third]
        for e in range(8):
            f = freq(notes[e % 4], 4)
            add(bar_start + e * beat / 2, beat / 2 * 0.8, lambda t, f=f: square(f * t, 0.25), 0.07)
        # Lead: a walk over the pentatonic scale, resting now and then.
        step = 0
        for q in range(8):
            if rng.random() < 0.25:
                continue
            step = max(0, min(len(scale) - 1, step + rng.choice([-2, -1, 1, 1, 2])))
            f = freq(scale[step], 5)
            length = beat / 2 * (2 if rng.random() < 0.3 else 1)
            add(bar_start + q * beat / 2, length, lambda t, f=f: square(f * t, 0.5) * 0.6 + triangle(f * t) * 0.4, 0.12)
        # Kick on 1 and 3, hats on the off-beats.
        for b in (0, 2):
            add(bar_start + b * beat, 0.18, lambda t: math.sin(2 * math.pi * (120 - 300 * t) * t), 0.5)
        for e in range(1, 8, 2):
            add(bar_start + e * beat / 2, 0.05, lambda t: rng.uniform(-1, 1), 0.06)

    peak = max(abs(v) for v in out) or 1.0
    return [v / peak * 0.8 for v in out]


TRACKS = [
    {"name": "Menu_0", "tag": "menu", "bpm": 100, "bars": 16, "seed": 11,
     "chords": [("C", "E", "G"), ("G", "B", "D"), ("A", "C", "E"), ("F", "A", "C")],
     "scale": ["C", "D", "E", "G", "A", "C", "D", "E"]},
    {"name": "Menu_1", "tag": "menu", "bpm": 92, "bars": 16, "seed": 23,
     "chords": [("F", "A", "C"), ("C", "E", "G"), ("D", "F", "A"), ("A#", "D", "F")],
     "scale": ["F", "G", "A", "C", "D", "F", "G", "A"]},
    {"name": "Game_2", "tag": "game", "bpm": 132, "bars": 24, "seed": 37,
     "chords": [("A", "C", "E"), ("F", "A", "C"), ("C", "E", "G"), ("G", "B", "D")],
     "scale": ["A", "C", "D", "E", "G", "A", "C", "D"]},
    {"name": "Game_3", "tag": "game", "bpm": 140, "bars": 24, "seed": 41,
     "chords": [("D", "F#", "A"), ("A", "C#", "E"), ("B", "D", "F#"), ("G", "B", "D")],
     "scale": ["D", "E", "F#", "A", "B", "D", "E", "F#"]},
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for i, track in enumerate(TRACKS):
        samples = render(track)
        path = os.path.join(OUT, track["name"] + ".wav")
        with wave.open(path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(b"".join(struct.pack("<h", int(v * 32767)) for v in samples))
        with open(path + ".meta.json", "w") as f:
            json.dump({"ids": [i], "tags": [track["tag"]]}, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
