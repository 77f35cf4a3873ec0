#!/usr/bin/env python3
"""Synthesises the game's short sound effects into resources/Sounds/Effects/ as 16-bit mono WAV.

Bright, short cartoony blips: sine and square tones with pitch sweeps and quick envelopes.
Re-run after changing a recipe; the output is deterministic (the noise is seeded).
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 44100


def envelope(t, length, attack=0.005, release=0.08):
    """Linear attack, exponential-ish release to silence at the end."""
    if t < attack:
        return t / attack
    left = length - t
    if left < release:
        return max(0.0, left / release) ** 2
    return 1.0


def tone(freq_from, freq_to, length, wave_kind="sine", volume=0.6, attack=0.005, release=0.08):
    """A tone gliding from one frequency to another (exponential glide)."""
    out = []
    phase = 0.0
    count = int(length * RATE)
    for i in range(count):
        t = i / RATE
        f = freq_from * (freq_to / freq_from) ** (t / length)
        phase += 2.0 * math.pi * f / RATE
        if wave_kind == "square":
            s = 1.0 if math.sin(phase) >= 0 else -1.0
            s *= 0.5  # squares are loud for their amplitude
        elif wave_kind == "triangle":
            s = 2.0 / math.pi * math.asin(math.sin(phase))
        else:
            s = math.sin(phase)
        out.append(s * volume * envelope(t, length, attack, release))
    return out


def noise(length, volume=0.4, decay=30.0, seed=7):
    rng = random.Random(seed)
    count = int(length * RATE)
    return [rng.uniform(-1, 1) * volume * math.exp(-decay * i / RATE) for i in range(count)]


def seq(*parts, gap=0.0):
    out = []
    silence = [0.0] * int(gap * RATE)
    for n, p in enumerate(parts):
        if n:
            out.extend(silence)
        out.extend(p)
    return out


def mix(*parts):
    out = [0.0] * max(len(p) for p in parts)
    for p in parts:
        for i, s in enumerate(p):
            out[i] += s
    return out


def notes(freqs, each, wave_kind="square", volume=0.5):
    return seq(*(tone(f, f, each, wave_kind, volume, release=each * 0.5) for f in freqs))


SOUNDS = {
    # A quick upward whoosh-blip as the ball leaves the hand.
    "Throw": lambda: mix(tone(300, 900, 0.18, "triangle", 0.6), noise(0.12, 0.15, 25.0)),
    # A soft low thump that drops in pitch.
    "Bounce": lambda: tone(220, 90, 0.14, "sine", 0.8, attack=0.002, release=0.1),
    # A bright two-note chime.
    "Score": lambda: seq(tone(880, 880, 0.09, "square", 0.4), tone(1320, 1320, 0.22, "square", 0.4)),
    # A rising major arpeggio ending on a long note.
    "Win": lambda: seq(notes([523.25, 659.25, 783.99], 0.1), tone(1046.5, 1046.5, 0.4, "square", 0.45, release=0.3)),
    # A falling sad trombone in three steps.
    "Lose": lambda: seq(
        tone(392, 370, 0.18, "triangle", 0.6),
        tone(370, 349, 0.18, "triangle", 0.6),
        tone(349, 260, 0.45, "triangle", 0.6, release=0.3),
    ),
    # A tiny tick for buttons.
    "Click": lambda: tone(1800, 1200, 0.035, "square", 0.35, attack=0.001, release=0.02),
    # The classic coin: a short note then a higher held one.
    "Coin": lambda: seq(tone(988, 988, 0.06, "square", 0.4, release=0.01), tone(1319, 1319, 0.25, "square", 0.4, release=0.2)),
    # A glassy sparkle: two detuned sines sweeping up.
    "Gem": lambda: mix(tone(1200, 2400, 0.3, "sine", 0.35, release=0.2), tone(1800, 3600, 0.3, "sine", 0.25, release=0.2)),
}


def write_wav(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.9 / peak  # every effect peaks at the same level, just short of clipping
    frames = b"".join(struct.pack("<h", int(round(s * scale * 32767))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "Sounds", "Effects")
    os.makedirs(out_dir, exist_ok=True)
    for name, make in SOUNDS.items():
        path = os.path.join(out_dir, name + ".wav")
        write_wav(path, make())
        print(path)


if __name__ == "__main__":
    main()
