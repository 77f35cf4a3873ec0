#!/usr/bin/env python3
"""Synthesises the game's short sound effects into resources/Sounds/Effects/ as 16-bit mono WAV.

Bright, short cartoony blips: sine and square tones with pitch sweeps and quick envelopes,
filtered noise for whooshes, thuds and glass. Configs/Factory.json names the effects the game
plays; the first eight recipes are older effects that are still loaded elsewhere.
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


def fade_out(samples, length=0.012):
    """Ends a sound at silence, so a noise tail never stops with a click."""
    n = min(len(samples), int(length * RATE))
    out = list(samples)
    for i in range(n):
        out[len(out) - n + i] *= 1.0 - (i + 1) / n
    return out


def silence(length):
    return [0.0] * int(length * RATE)


def at(offset, part):
    """`part` starting `offset` seconds in, for mixing."""
    return silence(offset) + part


def lowpass(samples, cutoff):
    """One-pole low-pass: rounds off noise into puffs, rumbles and thuds."""
    a = 1.0 - math.exp(-2.0 * math.pi * cutoff / RATE)
    out, y = [], 0.0
    for s in samples:
        y += a * (s - y)
        out.append(y)
    return out


def highpass(samples, cutoff):
    return [s - l for s, l in zip(samples, lowpass(samples, cutoff))]


def ping(freq, length, volume=0.5, decay=8.0, detune=0.0):
    """A struck bell or glass tone: a sine (and an optional detuned twin) dying away."""
    out = []
    for i in range(int(length * RATE)):
        t = i / RATE
        s = math.sin(2.0 * math.pi * freq * t)
        if detune:
            s = 0.6 * s + 0.4 * math.sin(2.0 * math.pi * freq * (1.0 + detune) * t)
        out.append(s * volume * math.exp(-decay * t) * min(1.0, t / 0.002))
    return out


def boing(freq_from, freq_to, length, wobble=14.0, depth=0.18, volume=0.6):
    """A spring: a rising glide with a fast, fading pitch wobble."""
    out = []
    phase = 0.0
    for i in range(int(length * RATE)):
        t = i / RATE
        f = freq_from * (freq_to / freq_from) ** (t / length)
        f *= 1.0 + depth * math.sin(2.0 * math.pi * wobble * t) * math.exp(-3.0 * t)
        phase += 2.0 * math.pi * f / RATE
        out.append(math.sin(phase) * volume * envelope(t, length, 0.004, length * 0.4))
    return out


def shaped_noise(length, volume, attack, decay, seed):
    """Noise that swells over `attack` seconds and then dies away at `decay` per second."""
    rng = random.Random(seed)
    out = []
    for i in range(int(length * RATE)):
        t = i / RATE
        env = t / attack if t < attack else math.exp(-decay * (t - attack))
        out.append(rng.uniform(-1, 1) * volume * env)
    return out


def ticks(times, seed, volume=0.5, cutoff=2500.0):
    """Short high clicks at the given times."""
    rng = random.Random(seed)
    parts = []
    for n, t in enumerate(times):
        click = highpass(noise(0.012, volume * rng.uniform(0.7, 1.0), 400.0, seed + n), cutoff)
        parts.append(at(t, click))
    return mix(*parts)


def shatter():
    """A burst of bright noise with glass tinkles falling out of it."""
    rng = random.Random(21)
    burst = highpass(shaped_noise(0.5, 0.6, 0.003, 9.0, 22), 1800.0)
    tinkles = [at(rng.uniform(0.0, 0.35), ping(rng.uniform(2500, 5200), 0.25, 0.22, 18.0))
               for _ in range(14)]
    return mix(burst, *tinkles)


def boom():
    """A low rumble with a falling thump under it."""
    rumble = lowpass(lowpass(shaped_noise(0.9, 1.0, 0.004, 4.5, 31), 220.0), 260.0)
    return mix([s * 3.0 for s in rumble], tone(90, 38, 0.7, "sine", 0.8, 0.003, 0.5),
               highpass(noise(0.05, 0.25, 60.0, 32), 1200.0))


def lucky_spin():
    """One click of the prize wheel's pointer over a peg: the wheel plays it at every field it
    passes, up to twelve a second, so it is over in 40 ms."""
    return mix(ticks([0.0], 41, 0.5, 1500.0), ping(2100.0, 0.04, 0.3, 70.0))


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
    # A soft wooden tock for the menus' buttons.
    "ButtonClick": lambda: mix(tone(950, 520, 0.06, "sine", 0.7, attack=0.001, release=0.04),
                               highpass(noise(0.01, 0.3, 300.0, 3), 2000.0)),
    # A quick rising swoosh into a two-note fanfare.
    "Start": lambda: mix(lowpass(shaped_noise(0.25, 0.5, 0.2, 30.0, 5), 3000.0),
                         at(0.18, seq(tone(783.99, 783.99, 0.1, "square", 0.35, release=0.04),
                                      tone(1046.5, 1046.5, 0.32, "square", 0.35, release=0.25)))),
    # The springy boing of a trampoline.
    "Jump": lambda: boing(170, 480, 0.3),
    # A bright swish through the net and a chime.
    "Goal": lambda: mix(highpass(shaped_noise(0.22, 0.5, 0.08, 25.0, 9), 1500.0),
                        at(0.08, ping(1568.0, 0.5, 0.45, 6.0, 0.004)),
                        at(0.15, ping(2093.0, 0.45, 0.35, 7.0, 0.004))),
    # A soft puff as a ball vanishes.
    "BallPoof": lambda: mix(lowpass(shaped_noise(0.25, 0.9, 0.01, 16.0, 11), 900.0),
                            tone(320, 110, 0.16, "sine", 0.35, 0.002, 0.1)),
    # A soft thud of the ball against something.
    "BallHit": lambda: mix(tone(150, 65, 0.12, "sine", 0.9, attack=0.001, release=0.09),
                           lowpass(noise(0.04, 0.5, 80.0, 13), 1200.0)),
    # A pane starting to crack: a few dry ticks.
    "GlassCracking": lambda: ticks([0.0, 0.05, 0.085, 0.16], 15, 0.6, 3000.0),
    # A pane shattering.
    "GlassBreaking": shatter,
    # The dynamite's boom.
    "Dynamite": boom,
    # A reward multiplied: a fast climbing arpeggio ending on a bright chord.
    "MultiplyReward": lambda: seq(notes([523.25, 659.25, 783.99, 1046.5, 1318.5], 0.055, "square", 0.35),
                                  mix(tone(1568.0, 1568.0, 0.3, "square", 0.3, release=0.25),
                                      tone(2093.0, 2093.0, 0.3, "sine", 0.3, release=0.25))),
    # Gems collected: a sparkly, shimmering arpeggio.
    "ClaimGems": lambda: mix(*(at(0.06 * n, ping(f, 0.35, 0.35, 9.0, 0.006))
                               for n, f in enumerate([1318.5, 1661.2, 1975.5, 2637.0, 3322.4]))),
    # The lucky wheel's pointer clicking over one peg.
    "LuckySpin": lucky_spin,
    # Nothing inside: a soft falling womp.
    "EmptyReward": lambda: seq(tone(330, 300, 0.14, "triangle", 0.6, release=0.05),
                               tone(262, 180, 0.3, "triangle", 0.6, release=0.22)),
    # A chest lid creaking open, then a magic shimmer.
    "OpenChest": lambda: mix(lowpass(tone(110, 190, 0.28, "square", 0.5, 0.01, 0.08), 900.0),
                             at(0.22, mix(*(at(0.04 * n, ping(f, 0.4, 0.25, 8.0, 0.005))
                                            for n, f in enumerate([1046.5, 1318.5, 1568.0, 2093.0, 2637.0]))))),
}


# The effects Configs/Factory.json names; noise and bell tails are faded to silence.
for _name in ("ButtonClick", "Start", "Jump", "Goal", "BallPoof", "BallHit", "GlassCracking",
              "GlassBreaking", "Dynamite", "MultiplyReward", "ClaimGems", "LuckySpin",
              "EmptyReward", "OpenChest"):
    SOUNDS[_name] = (lambda make: lambda: fade_out(make()))(SOUNDS[_name])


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
