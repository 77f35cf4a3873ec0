#!/usr/bin/env python3
"""Draws the UI's base sprites (rounded panels, circles, the ball, gem, coin, key and star icons,
gradients, the menu's gear, pause, lock, play and check marks, the settings' switch, the close
cross, the segments' flag and the daily reward's gift), the reward chest's (its wooden body and
lid, light rays, a soft glow and a sparkle) and the lucky spin's (the wheel and its pointer) as
PNGs.

The sprites are white or neutral where the UI tints them, so one sprite serves every colour; the
chest, the gift, the wheel and its pointer are drawn in their own colours.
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


# ---------------------------------------------------------------------------------------------
# The reward chest: a wooden body and a separate lid (the lid flies off when the chest opens),
# gold bands and a dark outline; the glow, the rays and the sparkle of its opening.

OUTLINE = (62, 30, 14)
WOOD_LIGHT = (204, 128, 62)
WOOD = (170, 96, 42)
WOOD_DARK = (122, 64, 28)
SEAM = (98, 48, 20)
GOLD = (255, 200, 60)
GOLD_LIGHT = (255, 240, 150)
GOLD_DARK = (206, 128, 26)
INSIDE = (58, 28, 14)


def over(dst, colour, alpha):
    """`colour` at `alpha` laid over the pixel `dst` (r, g, b, a; not premultiplied); a colour
    of four numbers brings its own opacity, from 0 to 1."""
    if len(colour) == 4:
        alpha *= colour[3]
    if alpha <= 0.0:
        return dst
    r, g, b, a = dst
    out_a = alpha + a * (1.0 - alpha)
    if out_a <= 0.0:
        return dst
    mix = [(colour[i] * alpha + (r, g, b)[i] * a * (1.0 - alpha)) / out_a for i in range(3)]
    return (mix[0], mix[1], mix[2], out_a)


def painted(name, width, height, layers):
    """Paints `layers` (signed distance, colour at a point) in order, each anti-aliased over the
    ones before."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            x, y = px + 0.5, py + 0.5
            p = (0.0, 0.0, 0.0, 0.0)
            for dist, colour in layers:
                a = coverage(dist(x, y))
                if a > 0.0:
                    p = over(p, colour(x, y) if callable(colour) else colour, a)
            row.append((p[0], p[1], p[2], p[3] * 255))
        rows.append(row)
    write_png(os.path.join(OUT, name + ".png"), width, height, rows)
    write_meta(name)


def box(x0, y0, x1, y1, r):
    """Signed distance to a rounded rectangle given by its corners."""
    return lambda x, y: rounded_rect_distance(x - x0, y - y0, x1 - x0, y1 - y0, r)


def inset(dist, by):
    return lambda x, y: dist(x, y) + by


def both(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


def shade(colour, f):
    return tuple(min(255.0, c * f) for c in colour)


def wood(top, bottom, seams):
    """Planks across the chest: lighter up, a soft grain, a dark line at each seam."""
    def colour(x, y):
        t = (y - top) / max(1.0, bottom - top)
        grain = 0.05 * math.sin(x * 0.06 + math.sin(y * 0.17) * 2.0) + 0.015 * math.sin(x * 0.23)
        c = shade(WOOD_LIGHT if t < 0.5 else WOOD, 1.0 + grain - 0.12 * abs(t - 0.5))
        for s in seams:
            if abs(y - s) < 2.5:
                return SEAM
        return c
    return colour


def gold(top, bottom):
    """Gold lit from above: a bright line along the top, darker to the bottom."""
    def colour(x, y):
        t = (y - top) / max(1.0, bottom - top)
        if t < 0.22:
            return GOLD_LIGHT
        return GOLD if t < 0.7 else GOLD_DARK
    return colour


def banded(shape, clip, edge=4.0):
    """A gold piece with its own dark edge, cut to `clip` (inside the chest's outline)."""
    def layers(top, bottom):
        return [(both(shape, clip), OUTLINE),
                (both(inset(shape, edge), clip), gold(top, bottom))]
    return layers


def rivet(cx, cy, r=7.0):
    return [(lambda x, y: math.hypot(x - cx, y - cy) - r, GOLD_DARK),
            (lambda x, y: math.hypot(x - cx + 1.5, y - cy + 1.5) - r * 0.5, GOLD_LIGHT)]


def chest_body(name, w=420, h=270):
    """The chest's front and its open top: the inside shows above the front rim."""
    line = 6.0
    rim_top = 58.0
    front = box(0, rim_top, w, h, 26)
    back = box(14, 0, w - 14, rim_top + 30, 26)
    inner = inset(front, line)
    layers = [(back, OUTLINE), (inset(back, line), shade(WOOD_DARK, 0.95)),
              (box(32, 14, w - 32, rim_top + 30, 18),
               lambda x, y: shade(INSIDE, 1.0 + 0.9 * max(0.0, 1.0 - y / (rim_top + 10)))),
              (front, OUTLINE),
              (inner, wood(rim_top, h, (rim_top + 95, rim_top + 150)))]
    for part, top, bottom in (
            (box(-10, rim_top, w + 10, rim_top + 34, 8), rim_top, rim_top + 34),
            (box(-10, h - 40, w + 10, h + 10, 8), h - 40, h),
            (box(58, rim_top, 104, h, 6), rim_top, h),
            (box(w - 104, rim_top, w - 58, h, 6), rim_top, h)):
        layers += banded(part, inner)(top, bottom)
    for sx in (81, w - 81):
        for sy in (rim_top + 62, rim_top + 122, rim_top + 178):
            layers += rivet(sx, sy)
    # The lock plate with its keyhole, under the lid's hasp.
    cx = w / 2.0
    plate = box(cx - 44, rim_top + 22, cx + 44, rim_top + 122, 18)
    layers += [(plate, OUTLINE), (inset(plate, 5), gold(rim_top + 22, rim_top + 122)),
               (lambda x, y: min(math.hypot(x - cx, y - (rim_top + 66)) - 12,
                                 segment_distance(x, y, cx, rim_top + 66, cx, rim_top + 98) - 6),
                INSIDE)]
    painted(name, w, h, layers)


def chest_lid(name, w=440, h=220):
    """A rounded lid: its gold rim, straps over the dome and the hasp that hangs over the lock."""
    line = 6.0
    base = 118.0
    bottom = 196.0
    cx = w / 2.0

    def dome(x, y):
        if y < base:
            # A flattened half ellipse over the straight lower part; its distance to first order.
            rx, ry = w / 2.0, base - 6
            dx, dy = (x - cx) / rx, (y - base) / ry
            k = math.hypot(dx, dy)
            grad = math.hypot(dx / rx, dy / ry) / max(k, 1e-6)
            return (k - 1.0) / max(grad, 1e-6)
        return rounded_rect_distance(x, y - base + 40, w, bottom - base + 40, 16)

    inner = inset(dome, line)
    layers = [(dome, OUTLINE), (inner, wood(6, bottom, (62, 104)))]
    # Light along the dome's upper left.
    layers.append((both(inner, lambda x, y: math.hypot((x - w * 0.34) / 2.8, y - 34) - 16),
                   (255, 214, 150, 0.35)))
    for part, top, bot in ((box(-10, bottom - 36, w + 10, bottom + 10, 8), bottom - 36, bottom),
                           (box(68, -10, 114, bottom, 6), 0, bottom),
                           (box(w - 114, -10, w - 68, bottom, 6), 0, bottom)):
        layers += banded(part, inner)(top, bot)
    for sx in (91, w - 91):
        for sy in (58, 112):
            layers += rivet(sx, sy)
    hasp = box(cx - 30, bottom - 58, cx + 30, h - 4, 14)
    layers += [(hasp, OUTLINE), (inset(hasp, 5), gold(bottom - 58, h - 4)),
               (box(cx - 10, h - 46, cx + 10, h - 18, 8), INSIDE)]
    painted(name, w, h, layers)


def rays(name, size, count=12):
    """Light rays from the centre, fading outwards; white, for tinting."""
    c = size / 2.0
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            dx, dy = px + 0.5 - c, py + 0.5 - c
            r = math.hypot(dx, dy) / c
            ang = math.atan2(dy, dx) * count / (2 * math.pi)
            # Distance across the nearest ray's centre line, in pixels: rays widen outwards.
            off = abs(ang - math.floor(ang) - 0.5) * 2.0  # 0 in a ray's middle, 1 between rays
            across = (off - 0.45) * r * c * math.pi / count
            a = coverage(across) * max(0.0, 1.0 - r) ** 1.3
            a = max(a, 0.55 * max(0.0, 1.0 - r * 2.2) ** 2)
            row.append((255, 255, 255, a * 255))
        rows.append(row)
    write_png(os.path.join(OUT, name + ".png"), size, size, rows)
    write_meta(name)


def glow(name, size):
    """A soft round glow, white, for tinting."""
    c = size / 2.0
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = math.hypot(px + 0.5 - c, py + 0.5 - c) / c
            a = math.exp(-r * r * 4.5) * max(0.0, 1.0 - r) ** 0.5
            row.append((255, 255, 255, a * 255))
        rows.append(row)
    write_png(os.path.join(OUT, name + ".png"), size, size, rows)
    write_meta(name)


def sparkle(name, size):
    """A four-pointed twinkle with a soft halo."""
    c = size / 2.0

    def alpha(x, y):
        dx, dy = abs(x - c) / c, abs(y - c) / c
        # A star from two thin diamonds' union, pinched towards its points.
        star = math.sqrt(dx) + math.sqrt(dy) - 0.62
        a = coverage(star * c * 0.5)
        halo = 0.45 * max(0.0, 1.0 - math.hypot(dx, dy) * 2.2) ** 2
        return max(a, halo)

    rows = [[(255, 255, 255, alpha(px + 0.5, py + 0.5) * 255) for px in range(size)]
            for py in range(size)]
    write_png(os.path.join(OUT, name + ".png"), size, size, rows)
    write_meta(name)


def close(name, size):
    """A thick X."""
    w = size * 0.1
    a, b = size * 0.24, size * 0.76
    mask(name, size, lambda x, y: min(segment_distance(x, y, a, a, b, b),
                                      segment_distance(x, y, a, b, b, a)) - w)


def flag(name, size):
    """A pennant on a pole: the track's segments passed."""
    pts = [(size * 0.3, size * 0.12), (size * 0.84, size * 0.3), (size * 0.3, size * 0.5)]

    def distance(x, y):
        pole = segment_distance(x, y, size * 0.26, size * 0.12, size * 0.26, size * 0.9)
        return min(pole - size * 0.05, polygon_distance(x, y, pts) - size * 0.02)

    mask(name, size, distance)


# ---------------------------------------------------------------------------------------------
# The lucky spin: a wheel of six coloured fields inside a rim of bulbs, a gold hub, and the
# pointer that stands over it; the daily reward's gift.

# The fields as the image shows them, clockwise from the top: field k spans [60k, 60k + 60]
# degrees. The popup (tools/content/screens/lucky_popup.py) puts each field's icon on its
# field and documents which rotation brings which field under the pointer.
WHEEL_FIELDS = [(64, 150, 250), (236, 82, 158), (70, 196, 102), (255, 150, 40), (140, 96, 240),
                (110, 104, 150)]
RIM = (78, 40, 130)
RIM_EDGE = (44, 20, 80)
BULB = (255, 244, 170)
BULBS = 18


def lucky_wheel(name, size=800):
    c = size / 2.0
    outer = c - 2
    rim_in = outer - 58
    bulb_at = (outer + rim_in) / 2.0
    hub = size * 0.1
    step = 360.0 / len(WHEEL_FIELDS)
    bulb_step = 360.0 / BULBS
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            dx, dy = px + 0.5 - c, py + 0.5 - c
            r = math.hypot(dx, dy)
            p = (0.0, 0.0, 0.0, 0.0)
            if r > outer + 1:
                row.append(p)
                continue
            # Clockwise from the top, in degrees: the image's y runs down.
            ang = math.degrees(math.atan2(dx, -dy)) % 360.0
            p = over(p, RIM_EDGE, coverage(r - outer))
            p = over(p, RIM, coverage(r - (outer - 7)))
            field = int(ang // step) % len(WHEEL_FIELDS)
            # Lighter towards the hub, a darker band by the rim.
            t = r / rim_in
            colour = shade(WHEEL_FIELDS[field], 1.18 - 0.3 * t * t)
            p = over(p, colour, coverage(r - rim_in))
            off = math.radians((ang + step / 2) % step - step / 2)
            if math.cos(off) > 0:
                p = over(p, (255, 255, 255), coverage(max(abs(r * math.sin(off)) - 4, r - rim_in)))
            p = over(p, GOLD_DARK, coverage(abs(r - rim_in) - 7))
            p = over(p, GOLD, coverage(abs(r - rim_in + 1) - 4))
            b = math.radians(round(ang / bulb_step) * bulb_step)
            bx, by = bulb_at * math.sin(b), -bulb_at * math.cos(b)
            d = math.hypot(dx - bx, dy - by)
            p = over(p, (255, 200, 60, 0.35), coverage(d - 22))
            p = over(p, GOLD_DARK, coverage(d - 15))
            p = over(p, BULB, coverage(d - 11))
            p = over(p, (255, 255, 255), coverage(math.hypot(dx - bx + 4, dy - by + 4) - 4))
            p = over(p, (0, 0, 0, 0.25), coverage(r - hub - 8) * (1 - coverage(r - hub + 2)))
            # The hub turns with the wheel, so it is lit the same from every side.
            p = over(p, OUTLINE, coverage(r - hub))
            p = over(p, GOLD_DARK, coverage(r - hub + 7))
            p = over(p, GOLD, coverage(r - hub * 0.78))
            p = over(p, GOLD_LIGHT, coverage(r - hub * 0.4))
            row.append((p[0], p[1], p[2], p[3] * 255))
        rows.append(row)
    write_png(os.path.join(OUT, name + ".png"), size, size, rows)
    write_meta(name)


def wheel_pointer(name, w=120, h=150):
    """A red drop pointing down onto the wheel, white-edged so it reads over any field."""
    cx, cy, r = w / 2.0, 52.0, 44.0
    tip = h - 6.0
    # The drop: the round head and the tangents from it to the tip.
    half = math.asin(r / (tip - cy))
    side = (tip - cy) * math.cos(half)
    left = (cx - side * math.sin(half), tip - side * math.cos(half))
    right = (cx + side * math.sin(half), tip - side * math.cos(half))

    def drop(x, y):
        # The kite's upper edges lie inside the head, so the inset outline has no notch.
        return min(math.hypot(x - cx, y - cy) - r,
                   polygon_distance(x, y, [left, (cx, cy), right, (cx, tip)]))

    painted(name, w, h, [
        (lambda x, y: drop(x, y) - 5, RIM_EDGE),
        (drop, (255, 255, 255)),
        (inset(drop, 7), lambda x, y: (236, 58, 74) if y < cy + 18 else (204, 38, 60)),
        (lambda x, y: math.hypot(x - cx, y - cy) - 16, GOLD_DARK),
        (lambda x, y: math.hypot(x - cx, y - cy) - 11, GOLD),
        (lambda x, y: math.hypot(x - cx + 16, y - cy + 18) - 8, (255, 255, 255, 0.6))])


def gift(name, size=128):
    """A red present tied with a gold ribbon and bow."""
    s = size / 128.0
    body = box(18 * s, 58 * s, 110 * s, 118 * s, 8 * s)
    lid = box(10 * s, 40 * s, 118 * s, 62 * s, 7 * s)
    ribbon = box(56 * s, 40 * s, 72 * s, 118 * s, 2 * s)
    c = size / 2.0

    def loop(sign):
        # A bow loop: an ellipse leaning out from the knot.
        def dist(x, y):
            u, v = (x - c - sign * 20 * s), (y - 28 * s)
            a = math.radians(sign * 25)
            ru = u * math.cos(a) + v * math.sin(a)
            rv = -u * math.sin(a) + v * math.cos(a)
            return (math.hypot(ru / 22, rv / 13) - 1.0) * 13 * s
        return dist

    knot = lambda x, y: math.hypot(x - c, y - 38 * s) - 10 * s  # noqa: E731
    layers = []
    for part in (loop(-1), loop(1)):
        layers += [(part, OUTLINE), (inset(part, 4 * s), GOLD)]
    layers += [(body, OUTLINE), (inset(body, 4 * s), (222, 54, 82)),
               (both(ribbon, inset(body, 4 * s)), gold(58 * s, 118 * s)),
               (lid, OUTLINE), (inset(lid, 4 * s), (246, 84, 108)),
               (both(ribbon, inset(lid, 4 * s)), GOLD_LIGHT),
               (knot, OUTLINE), (inset(knot, 4 * s), GOLD)]
    painted(name, size, size, layers)


def main():
    os.makedirs(OUT, exist_ok=True)
    rounded("panel_rounded", 96, 36)
    rounded("button_rounded", 96, 40, shade=0.18)
    rounded("bar_rounded", 48, 22)
    circle("circle", 128)
    circle("ring", 128, ring=14)
    ball("ball_icon", 192)
    gradient("sky_gradient", (84, 160, 255), (140, 90, 230))
    gem("gem_icon", 256)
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
    close("close_icon", 96)
    flag("flag_icon", 96)
    chest_body("chest_body")
    chest_lid("chest_lid")
    rays("rays", 512)
    glow("glow", 256)
    sparkle("sparkle", 96)
    gift("gift_icon", 128)
    wheel_pointer("wheel_pointer")
    lucky_wheel("lucky_wheel")


if __name__ == "__main__":
    main()
