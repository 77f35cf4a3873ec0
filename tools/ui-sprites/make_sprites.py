#!/usr/bin/env python3
"""Draws the UI's base sprites (rounded panels, circles, the ball icon, gradients) as PNGs.

The sprites are white or neutral where the UI tints them, so one sprite serves every colour.
Run from the repository root: tools/ui-sprites/make_sprites.py; it rewrites resources/Sprites/UI.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pngwriter import write_png  # noqa: E402

OUT = os.path.join("resources", "Sprites", "UI")


def write_meta(name, border=None, extra=None):
    meta = {}
    if border is not None:
        meta["border"] = {"x": border, "y": border, "z": border, "w": border}
    if extra:
        meta.update(extra)
    with open(os.path.join(OUT, name + ".png.meta.json"), "w") as f:
        json.dump(meta, f, indent=2)
        f.write("\n")


def coverage(dist):
    """Anti-aliased coverage of a pixel at signed distance `dist` (negative inside)."""
    return max(0.0, min(1.0, 0.5 - dist))


def rounded_rect_distance(x, y, w, h, r):
    cx = min(max(x, r), w - r)
    cy = min(max(y, r), h - r)
    return math.hypot(x - cx, y - cy) - r


def rounded(name, size, radius, shade=0.0):
    """A white rounded square; `shade` darkens the lower edge for a pressed-down button look."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            x, y = px + 0.5, py + 0.5
            a = coverage(rounded_rect_distance(x, y, size, size, radius))
            v = 255
            if shade and y > size - radius * 0.6:
                v = int(255 * (1.0 - shade))
            row.append((v, v, v, int(a * 255)))
        rows.append(row)
    write_png(os.path.join(OUT, name + ".png"), size, size, rows)
    write_meta(name, border=radius + 2)


def circle(name, size, ring=0.0):
    rows = []
    c = size / 2.0
    for py in range(size):
        row = []
        for px in range(size):
            d = math.hypot(px + 0.5 - c, py + 0.5 - c) - (c - 1)
            a = coverage(d)
            if ring:
                a = min(a, coverage(-(d + ring)))
            row.append((255, 255, 255, int(a * 255)))
        rows.append(row)
    write_png(os.path.join(OUT, name + ".png"), size, size, rows)
    write_meta(name)


def ball(name, size):
    """An orange basketball with dark seams, lit from the top left."""
    rows = []
    c = size / 2.0
    radius = c - 2
    for py in range(size):
        row = []
        for px in range(size):
            x, y = (px + 0.5 - c) / radius, (py + 0.5 - c) / radius
            d = math.hypot(x, y)
            a = coverage((d - 1.0) * radius)
            light = max(0.0, 1.0 - math.hypot(x + 0.35, y + 0.35) * 0.75)
            r = int(min(255, 225 + 30 * light))
            g = int(min(255, 110 + 70 * light))
            b = int(40 + 30 * light)
            seam = min(abs(x), abs(y), abs(math.hypot(x - 1.15, y) - 0.75),
                       abs(math.hypot(x + 1.15, y) - 0.75))
            if seam < 0.045 and d < 1.0:
                r, g, b = 60, 30, 20
            edge = max(0.0, d - 0.85) / 0.15
            r, g, b = int(r * (1 - 0.35 * edge)), int(g * (1 - 0.35 * edge)), int(b * (1 - 0.35 * edge))
            row.append((r, g, b, int(a * 255)))
        rows.append(row)
    write_png(os.path.join(OUT, name + ".png"), size, size, rows)
    write_meta(name)


def gradient(name, top, bottom, height=256):
    rows = []
    for py in range(height):
        t = py / (height - 1)
        color = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,)
        rows.append([color] * 4)
    write_png(os.path.join(OUT, name + ".png"), 4, height, rows)
    write_meta(name)


def main():
    os.makedirs(OUT, exist_ok=True)
    rounded("panel_rounded", 96, 36)
    rounded("button_rounded", 96, 40, shade=0.18)
    rounded("bar_rounded", 48, 22)
    circle("circle", 128)
    circle("ring", 128, ring=14)
    ball("ball_icon", 192)
    gradient("sky_gradient", (84, 160, 255), (140, 90, 230))


if __name__ == "__main__":
    main()
