#!/usr/bin/env python3
"""Draws the opponents' flag pictures (tricolours, crosses, discs, stars) as PNGs.

Each flag is Flag_<id>.png with a "<file>.meta.json" giving its id and a tag naming the country,
so the resource catalogue lists them in id order and the HUD picks them by index.
Run from the repository root: tools/flags/make_flags.py; it rewrites resources/Game/Flags.
"""
import glob
import json
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pngwriter import write_png  # noqa: E402

OUT = os.path.join("resources", "Game", "Flags")
WIDTH, HEIGHT = 96, 64
SAMPLES = 4  # per axis, for smooth edges on discs, stars and crescents

BLACK = (20, 20, 20)
WHITE = (250, 250, 250)
RED = (206, 17, 38)
DARK_RED = (186, 12, 47)
BLUE = (0, 56, 147)
NAVY = (0, 35, 102)
SKY = (65, 137, 221)
GREEN = (0, 140, 69)
DARK_GREEN = (0, 106, 78)
YELLOW = (253, 218, 36)
GOLD = (255, 206, 0)
ORANGE = (255, 136, 62)


# A flag is a function (u, v) -> colour, with u across from the hoist and v down, both 0 to 1.

def vertical(*colours):
    return lambda u, v: colours[min(int(u * len(colours)), len(colours) - 1)]


def horizontal(*bands):
    """bands: colours, or (colour, weight) pairs for unequal stripes."""
    bands = [b if isinstance(b[0], tuple) else (b, 1.0) for b in bands]
    total = sum(w for _, w in bands)

    def draw(u, v):
        edge = 0.0
        for colour, weight in bands:
            edge += weight / total
            if v < edge:
                return colour
        return bands[-1][0]
    return draw


def nordic(field, cross, inner=None):
    """An off-centre cross; `inner` draws a narrower cross of another colour inside it."""
    cx, half, inner_half = 0.36, 0.11, 0.05

    def draw(u, v):
        du, dv = abs(u - cx) * WIDTH / HEIGHT, abs(v - 0.5)
        if inner and (du < inner_half or dv < inner_half):
            return inner
        if du < half or dv < half:
            return cross
        return field
    return draw


def plus(field, cross):
    def draw(u, v):
        x, y = (u - 0.5) * WIDTH / HEIGHT, v - 0.5
        arm, width = 0.31, 0.1
        if (abs(x) < width and abs(y) < arm) or (abs(y) < width and abs(x) < arm):
            return cross
        return field
    return draw


def disc(field, colour, cx=0.5, radius=0.3):
    def draw(u, v):
        x, y = (u - cx) * WIDTH / HEIGHT, v - 0.5
        return colour if math.hypot(x, y) < radius else field
    return draw


def inside_star(x, y, radius):
    """A five-pointed star, one point up, centred on the origin (v grows downwards)."""
    inner = radius * 0.382
    corners = []
    for k in range(10):
        r = radius if k % 2 == 0 else inner
        a = math.pi * k / 5
        corners.append((r * math.sin(a), -r * math.cos(a)))
    inside = False
    for k in range(10):
        (x1, y1), (x2, y2) = corners[k], corners[(k + 1) % 10]
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside


def star(field, colour, cx=0.5, radius=0.3):
    def draw(u, v):
        x, y = (u - cx) * WIDTH / HEIGHT, v - 0.5
        return colour if inside_star(x, y, radius) else field
    return draw


def crescent(field, colour):
    def draw(u, v):
        x, y = u * WIDTH / HEIGHT, v - 0.5
        outer = math.hypot(x - 0.5, y) < 0.25
        cut = math.hypot(x - 0.56, y) < 0.2
        if outer and not cut:
            return colour
        if inside_star(x - 0.85, y, 0.12):
            return colour
        return field
    return draw


FLAGS = [
    ("france", vertical(BLUE, WHITE, RED)),
    ("italy", vertical(GREEN, WHITE, RED)),
    ("ireland", vertical(GREEN, WHITE, ORANGE)),
    ("belgium", vertical(BLACK, YELLOW, RED)),
    ("germany", horizontal(BLACK, DARK_RED, GOLD)),
    ("netherlands", horizontal(RED, WHITE, NAVY)),
    ("russia", horizontal(WHITE, BLUE, RED)),
    ("hungary", horizontal(RED, WHITE, GREEN)),
    ("austria", horizontal(RED, WHITE, RED)),
    ("sweden", nordic((0, 106, 167), GOLD)),
    ("denmark", nordic(DARK_RED, WHITE)),
    ("finland", nordic(WHITE, NAVY)),
    ("norway", nordic(DARK_RED, WHITE, NAVY)),
    ("switzerland", plus(RED, WHITE)),
    ("japan", disc(WHITE, DARK_RED)),
    ("bangladesh", disc(DARK_GREEN, RED, cx=0.45)),
    ("vietnam", star(RED, YELLOW)),
    ("somalia", star(SKY, WHITE)),
    ("turkey", crescent(RED, WHITE)),
    ("ukraine", horizontal((0, 87, 183), GOLD)),
    ("poland", horizontal(WHITE, RED)),
    ("nigeria", vertical(GREEN, WHITE, GREEN)),
    ("colombia", horizontal((YELLOW, 2.0), (BLUE, 1.0), (RED, 1.0))),
    ("iceland", nordic(BLUE, WHITE, RED)),
    ("estonia", horizontal((0, 114, 206), BLACK, WHITE)),
    ("lithuania", horizontal(YELLOW, GREEN, RED)),
]


def render(draw):
    rows = []
    for py in range(HEIGHT):
        row = []
        for px in range(WIDTH):
            total = [0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    u = (px + (sx + 0.5) / SAMPLES) / WIDTH
                    v = (py + (sy + 0.5) / SAMPLES) / HEIGHT
                    colour = draw(u, v)
                    for i in range(3):
                        total[i] += colour[i]
            colour = [c / (SAMPLES * SAMPLES) for c in total]
            # A faint dark rim keeps white flags readable on light panels.
            if px == 0 or py == 0 or px == WIDTH - 1 or py == HEIGHT - 1:
                colour = [c * 0.7 for c in colour]
            row.append((colour[0], colour[1], colour[2], 255))
        rows.append(row)
    return rows


def main():
    os.makedirs(OUT, exist_ok=True)
    for stale in glob.glob(os.path.join(OUT, "Flag_*")):
        os.remove(stale)
    for index, (country, draw) in enumerate(FLAGS):
        name = "Flag_%d" % index
        write_png(os.path.join(OUT, name + ".png"), WIDTH, HEIGHT, render(draw))
        with open(os.path.join(OUT, name + ".png.meta.json"), "w") as f:
            json.dump({"ids": [index], "tags": [country]}, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
