#!/usr/bin/env python3
"""Draws the UI's base sprites (rounded panels, circles, the ball, gem, coin, key and star icons,
gradients, the menu's gear, pause, lock, play and check marks, the settings' switch) as PNGs.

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


def polygon_distance(x, y, points):
    """Signed distance to a convex polygon given clockwise or anticlockwise (negative inside)."""
    inside = True
    best = float("inf")
    n = len(points)
    sign = None
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[(i + 1) % n]
        ex, ey = bx - ax, by - ay
        length = math.hypot(ex, ey)
        cross = (ex * (y - ay) - ey * (x - ax)) / length
        s = cross > 0
        if sign is None:
            sign = s
        elif s != sign:
            inside = False
        t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (length * length)))
        best = min(best, math.hypot(x - (ax + ex * t), y - (ay + ey * t)))
    return -best if inside else best


def gem(name, size):
    """A faceted gem: a cut top over a pointed bottom, shaded per facet."""
    c = size / 2.0
    top, girdle, bottom = size * 0.2, size * 0.42, size * 0.88
    left, right = size * 0.1, size * 0.9
    crown = [(size * 0.3, top), (size * 0.7, top), (right, girdle), (left, girdle)]
    pavilion = [(left, girdle), (right, girdle), (c, bottom)]
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            x, y = px + 0.5, py + 0.5
            a = max(coverage(polygon_distance(x, y, crown)), coverage(polygon_distance(x, y, pavilion)))
            if y < girdle:
                v = 0.55 + 0.45 * (1.0 - abs(x - c) / (c * 0.8))
            else:
                v = 0.35 + 0.5 * (1.0 if x < c else 0.6)
            shine = 1.0 if math.hypot(x - size * 0.38, y - size * 0.3) < size * 0.06 else 0.0
            g = min(1.0, v + shine)
            row.append((int(60 * g + 40 * shine), int(200 * g), int(255 * min(1.0, g + 0.2)), int(a * 255)))
        rows.append(row)
    write_png(os.path.join(OUT, name + ".png"), size, size, rows)
    write_meta(name)


def coin(name, size):
    """A gold coin with a rim and a star stamped in the middle."""
    c = size / 2.0
    r = size * 0.44
    star = star_points(c, c, r * 0.55, r * 0.24)
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            x, y = px + 0.5, py + 0.5
            d = math.hypot(x - c, y - c)
            a = coverage(d - r)
            rim = d > r * 0.8
            on_star = star_distance(x, y, star) < 0
            base = (255, 196, 40) if not rim else (230, 150, 20)
            if on_star:
                base = (255, 235, 120)
            row.append(base + (int(a * 255),))
        rows.append(row)
    write_png(os.path.join(OUT, name + ".png"), size, size, rows)
    write_meta(name)


def star_points(cx, cy, outer, inner):
    pts = []
    for i in range(10):
        ang = -math.pi / 2 + i * math.pi / 5
        rad = outer if i % 2 == 0 else inner
        pts.append((cx + rad * math.cos(ang), cy + rad * math.sin(ang)))
    return pts


def star_distance(x, y, pts):
    """Inside test for the star (a union of its five kite-shaped points and the centre)."""
    n = len(pts)
    cx = sum(p[0] for p in pts) / n
    cy = sum(p[1] for p in pts) / n
    best = float("inf")
    for i in range(0, n, 2):
        kite = [pts[i - 1], pts[i], pts[(i + 1) % n], (cx, cy)]
        best = min(best, polygon_distance(x, y, kite))
    return best


def star(name, size):
    c = size / 2.0
    pts = star_points(c, c * 1.04, size * 0.47, size * 0.2)
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            a = coverage(star_distance(px + 0.5, py + 0.5, pts))
            row.append((255, 255, 255, int(a * 255)))
        rows.append(row)
    write_png(os.path.join(OUT, name + ".png"), size, size, rows)
    write_meta(name)


def key(name, size):
    """A golden key: a round bow with a hole, a shaft and two teeth."""
    rows = []
    bow_c, bow_r, hole_r = (size * 0.3, size * 0.32), size * 0.2, size * 0.08
    for py in range(size):
        row = []
        for px in range(size):
            x, y = px + 0.5, py + 0.5
            d_bow = math.hypot(x - bow_c[0], y - bow_c[1])
            ring = max(d_bow - bow_r, hole_r - d_bow)
            shaft = polygon_distance(x, y, [(size * 0.42, size * 0.44), (size * 0.9, size * 0.88),
                                            (size * 0.84, size * 0.94), (size * 0.36, size * 0.5)])
            tooth1 = polygon_distance(x, y, [(size * 0.7, size * 0.74), (size * 0.78, size * 0.66),
                                             (size * 0.86, size * 0.74), (size * 0.78, size * 0.82)])
            tooth2 = polygon_distance(x, y, [(size * 0.56, size * 0.6), (size * 0.64, size * 0.52),
                                             (size * 0.72, size * 0.6), (size * 0.64, size * 0.68)])
            a = max(coverage(ring), coverage(shaft), coverage(tooth1), coverage(tooth2))
            row.append((250, 200, 60, int(a * 255)))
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


def segment_distance(x, y, ax, ay, bx, by):
    ex, ey = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
    return math.hypot(x - (ax + ex * t), y - (ay + ey * t))


def mask(name, size, distance, border=None):
    """A white shape on clear from a signed distance function (negative inside)."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            a = coverage(distance(px + 0.5, py + 0.5))
            row.append((255, 255, 255, int(a * 255)))
        rows.append(row)
    write_png(os.path.join(OUT, name + ".png"), size, size, rows)
    write_meta(name, border=border)


def gear(name, size):
    """A settings cog: eight square teeth round a ring with a hole."""
    c = size / 2.0
    body, tooth_out, hole = size * 0.33, size * 0.45, size * 0.13

    def distance(x, y):
        dx, dy = x - c, y - c
        d = math.hypot(dx, dy)
        ang = math.atan2(dy, dx)
        # Distance across the nearest tooth's centre line, in pixels along the arc.
        step = math.pi / 4
        off = (ang + step / 2) % step - step / 2
        across = abs(math.sin(off) * d) - size * 0.085
        tooth = max(across, d - tooth_out, body * 0.8 - d)
        ring = d - body
        return max(min(ring, tooth), hole - d)

    mask(name, size, distance)


def pause(name, size):
    """Two rounded bars."""
    r = size * 0.06

    def bar(x, y, x0):
        return rounded_rect_distance(x - x0, y - size * 0.18, size * 0.22, size * 0.64, r)

    mask(name, size, lambda x, y: min(bar(x, y, size * 0.2), bar(x, y, size * 0.58)))


def lock(name, size):
    """A padlock: a rounded body, an arched shackle and a keyhole."""
    c = size / 2.0
    bx, by, bw, bh = size * 0.18, size * 0.44, size * 0.64, size * 0.48
    sc_y, s_r, s_w = size * 0.42, size * 0.2, size * 0.075

    def distance(x, y):
        body = rounded_rect_distance(x - bx, y - by, bw, bh, size * 0.08)
        d = math.hypot(x - c, y - sc_y)
        arch = abs(d - s_r) - s_w if y < sc_y else abs(abs(x - c) - s_r) - s_w
        if y > by + size * 0.04:
            arch = float("inf")
        shape = min(body, arch)
        keyhole = min(math.hypot(x - c, y - size * 0.62) - size * 0.06,
                      segment_distance(x, y, c, size * 0.62, c, size * 0.76) - size * 0.03)
        return max(shape, -keyhole)

    mask(name, size, distance)


def play(name, size):
    """A play triangle, its tip to the right."""
    pts = [(size * 0.26, size * 0.16), (size * 0.86, size * 0.5), (size * 0.26, size * 0.84)]
    mask(name, size, lambda x, y: polygon_distance(x, y, pts) - size * 0.03)


def check(name, size):
    """A thick tick."""
    w = size * 0.085

    def distance(x, y):
        return min(segment_distance(x, y, size * 0.18, size * 0.52, size * 0.4, size * 0.74),
                   segment_distance(x, y, size * 0.4, size * 0.74, size * 0.82, size * 0.28)) - w

    mask(name, size, distance)


def switch(name, on, width=192, height=96):
    """An on/off switch in its own colours: a pill with the knob at the end it points to."""
    track = (72, 199, 102) if on else (158, 153, 191)
    r = height / 2.0
    knob_x = width - r if on else r
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            x, y = px + 0.5, py + 0.5
            a = coverage(rounded_rect_distance(x, y, width, height, r))
            d = math.hypot(x - knob_x, y - r) - (r - 9)
            k = coverage(d)
            # A soft shadow under the knob so it reads on both tracks.
            s = 0.25 * coverage(math.hypot(x - knob_x, y - r - 3) - (r - 8)) * (1 - k)
            c = tuple(track[i] * (1 - k) * (1 - s) + 255 * k for i in range(3))
            row.append(c + (int(a * 255),))
        rows.append(row)
    write_png(os.path.join(OUT, name + ".png"), width, height, rows)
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
    gem("gem_icon", 128)
    coin("coin_icon", 128)
    key("key_icon", 128)
    star("star_icon", 96)
    gear("gear_icon", 128)
    pause("pause_icon", 96)
    lock("lock_icon", 128)
    play("play_icon", 96)
    check("check_icon", 96)
    switch("switch_on", True)
    switch("switch_off", False)


if __name__ == "__main__":
    main()
