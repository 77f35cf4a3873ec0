"""The throw check: which releases of a bouncing racer send the ball through a basket.

A racer's feet follow 1 + 3|sin t| above its trampoline (one bounce in pi seconds); the ball
leaves the hand 1.1 above the feet and 0.35 ahead with velocity (0, 5.5, 4.5) and its x frozen in
the lane. Every throw is a vertical shift of one parabola, so a release time picks a height and
the height decides everything. The check flies the ball through the segment's colliders as the
physics would see them (a box touched by the ball's sphere), in the lane's plane.
"""
import math

GRAVITY = 9.81
LAUNCH_UP, LAUNCH_FORWARD = 5.5, 4.5
HAND_AHEAD = 0.35
FEET_LOW, BOUNCE = 1.0, 3.0
HAND_UP = 1.1
RADIUS = 0.225
BOUNCE_TIME = math.pi
# Release times sampled over half a bounce (the other half mirrors it) and the flight's step.
SAMPLES = 360
STEP = 1.0 / 500.0
FLIGHT = 2.4


def release_height(t):
    return FEET_LOW + HAND_UP + BOUNCE * abs(math.sin(t))


def height_at(y0, z):
    """The ball's height when it has flown to z, for a release at height y0."""
    t = (z - HAND_AHEAD) / LAUNCH_FORWARD
    return y0 + LAUNCH_UP * t - 0.5 * GRAVITY * t * t


class Plane:
    """The colliders a ball flying in the plane x = lane can touch."""

    def __init__(self, lane, colliders):
        self.boxes = []      # (zlo, zhi, ylo, yhi, radius there, kind, layer, path)
        self.spheres = []    # (z, y, radius + ball radius there, layer, path)
        for kind, layer, lo, hi, _node, path in colliders:
            if kind == "sphere":
                dx = abs(lo[0] - lane)
                reach = hi[0] + RADIUS
                if dx < reach:
                    self.spheres.append((lo[2], lo[1], math.sqrt(reach * reach - dx * dx), layer,
                                         path))
                continue
            dx = max(lo[0] - lane, 0.0, lane - hi[0])
            if dx >= RADIUS:
                continue
            r = math.sqrt(RADIUS * RADIUS - dx * dx)
            self.boxes.append((lo[2], hi[2], lo[1], hi[1], r, kind, layer, path))


def _touches(z, y, b):
    zlo, zhi, ylo, yhi, r = b[:5]
    dz = max(zlo - z, 0.0, z - zhi)
    dy = max(ylo - y, 0.0, y - yhi)
    return dz * dz + dy * dy < r * r


class Flight:
    """The plane's colliders sorted by the flight's steps: the forward position of a throw at
    a given time is the same for every release, so each step only looks at what is near."""

    def __init__(self, plane, ignore_layers=()):
        self.steps = []
        t = 0.0
        while t < FLIGHT:
            z = HAND_AHEAD + LAUNCH_FORWARD * t
            boxes = [b for b in plane.boxes if b[6] not in ignore_layers
                     and b[0] - b[4] < z < b[1] + b[4]]
            spheres = [s for s in plane.spheres if abs(z - s[0]) < s[2]]
            self.steps.append((z, t, LAUNCH_UP * t - 0.5 * GRAVITY * t * t,
                               LAUNCH_UP - GRAVITY * t, boxes, spheres))
            t += STEP

    def fly(self, y0):
        """Follows one throw. Returns (triggers entered as (path, descending), what stopped it
        as (kind, layer, path), or None when it left the segment)."""
        entered = []
        for z, _t, rise, vy, boxes, spheres in self.steps:
            y = y0 + rise
            if y < -2.0:
                return entered, None
            for b in boxes:
                if not _touches(z, y, b):
                    continue
                if b[5] == "trigger":
                    if all(p != b[7] for p, _ in entered):
                        entered.append((b[7], vy < 0))
                else:
                    return entered, ("box", b[6], b[7])
            for sz, sy, reach, layer, path in spheres:
                if (z - sz) ** 2 + (y - sy) ** 2 < reach * reach:
                    return entered, ("sphere", layer, path)
        return entered, None


def sweep(plane, ignore_layers=()):
    """One throw per release time over a bounce: [(release time, height, entered, stop)]."""
    flight = Flight(plane, ignore_layers)
    half = []
    for i in range(SAMPLES):
        t = 0.5 * BOUNCE_TIME * (i + 0.5) / SAMPLES
        y0 = release_height(t)
        half.append((t, y0) + flight.fly(y0))
    # The way down mirrors the way up.
    return half + [(BOUNCE_TIME - t, y0, e, s) for t, y0, e, s in reversed(half)]


def window(flags):
    """Seconds of a bounce whose releases are flagged, and the longest unbroken stretch
    (the bounce repeats, so a stretch may run over the end into the start)."""
    n = len(flags)
    total = sum(flags) * BOUNCE_TIME / n
    if all(flags):
        return total, total
    best = run = 0
    for f in flags + flags:
        run = run + 1 if f else 0
        best = max(best, run)
    return total, min(best, n) * BOUNCE_TIME / n
