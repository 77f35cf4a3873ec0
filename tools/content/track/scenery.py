"""The themes' colours and their scenery: a park, a beach and a snowy candy land.

Scenery stands beside the track (|x| from 5.3 out), never in a lane, and carries no colliders.
Each segment gets its own arrangement (seeded by theme and index) and only as many pieces as
its renderer budget leaves after the ground and obstacles.
"""
import math
import random

from prefab import Node, block, cylinder, mesh, rod

PALETTES = [
    {  # Theme_0: park
        "ground": (0.47, 0.8, 0.36), "lane": (0.95, 0.86, 0.62), "far": (0.36, 0.68, 0.3),
        "deck": (0.74, 0.52, 0.32), "deckEdge": (0.56, 0.36, 0.2),
        "pit": (0.12, 0.5, 0.85), "pitGlow": (0.35, 0.88, 1.0),
        "blocks": [(0.95, 0.6, 0.22), (0.98, 0.75, 0.3)],
        "stage": (0.35, 0.6, 0.95),
        "balloons": [(1, 0.3, 0.35), (0.3, 0.6, 1), (1, 0.85, 0.2)],
    },
    {  # Theme_1: beach
        "ground": (0.98, 0.88, 0.6), "lane": (1.0, 0.95, 0.8), "far": (0.22, 0.68, 0.95),
        "deck": (0.82, 0.62, 0.42), "deckEdge": (0.62, 0.44, 0.28),
        "pit": (0.05, 0.45, 0.85), "pitGlow": (0.4, 0.95, 1.0),
        "blocks": [(1.0, 0.48, 0.42), (0.22, 0.78, 0.8)],
        "stage": (0.2, 0.72, 0.75),
        "balloons": [(1, 0.85, 0.2), (1, 0.4, 0.6), (0.45, 0.9, 0.5)],
    },
    {  # Theme_2: snowy candy land
        "ground": (0.9, 0.95, 1.0), "lane": (1.0, 0.84, 0.92), "far": (0.78, 0.86, 0.98),
        "deck": (0.72, 0.86, 0.98), "deckEdge": (0.55, 0.72, 0.95),
        "pit": (0.3, 0.25, 0.9), "pitGlow": (0.75, 0.55, 1.0),
        "blocks": [(1.0, 0.5, 0.7), (0.66, 0.52, 0.98)],
        "stage": (0.95, 0.45, 0.7),
        "balloons": [(0.4, 0.75, 1), (1, 0.55, 0.8), (1, 0.9, 0.4)],
    },
]

BROWN = (0.52, 0.34, 0.2)
WHITE = (1.0, 1.0, 1.0)


# ---- park ------------------------------------------------------------------------------------

def tree(name, x, z, s, rng):
    green = rng.choice([(0.3, 0.7, 0.28), (0.38, 0.76, 0.3), (0.45, 0.8, 0.35)])
    trunk_h = 1.4 * s
    return Node(name, (x, 0, z), children=[
        cylinder("Trunk", (0, 0, 0), trunk_h, 0.17 * s, BROWN, segments=8),
        block("Crown", (0, trunk_h + 0.8 * s, 0), (2.0 * s, 1.8 * s, 2.0 * s), green,
              shape="sphere:12x8"),
        block("Top", (0.3 * s, trunk_h + 1.7 * s, -0.2 * s), (1.2 * s, 1.1 * s, 1.2 * s), green,
              shape="sphere:10x6"),
    ])


def bush(name, x, z, s, rng):
    green = rng.choice([(0.32, 0.72, 0.3), (0.4, 0.78, 0.34)])
    return Node(name, (x, 0, z), children=[
        block("Big", (0, 0.35 * s, 0), (1.2 * s, 0.8 * s, 1.1 * s), green, shape="sphere:10x6"),
        block("Small", (0.55 * s, 0.25 * s, 0.3 * s), (0.8 * s, 0.6 * s, 0.8 * s), green,
              shape="sphere:10x6"),
    ])


def flowers(name, x, z, s, rng):
    bed = Node(name, (x, 0, z), children=[
        cylinder("Bed", (0, 0, 0), 0.12, 0.8 * s, (0.45, 0.3, 0.18), segments=12)])
    for k, c in enumerate(rng.sample([(1, 0.4, 0.6), (1, 0.85, 0.2), (1, 1, 1), (0.7, 0.4, 1)],
                                     3)):
        a = 2 * math.pi * k / 3
        bed.add(block(f"Flower_{k}", (0.45 * s * math.cos(a), 0.25, 0.45 * s * math.sin(a)),
                      (0.34, 0.3, 0.34), c, shape="sphere:8x6"))
    return bed


def bench(name, x, z, s, rng):
    face = -1 if x > 0 else 1  # sits facing the track
    return Node(name, (x, 0, z), children=[
        block("Seat", (0, 0.45, 0), (0.5, 0.08, 1.6), (0.75, 0.5, 0.3)),
        block("Back", (-0.25 * face, 0.75, 0), (0.08, 0.45, 1.6), (0.75, 0.5, 0.3)),
        block("Legs", (0, 0.22, 0), (0.4, 0.44, 1.4), (0.3, 0.3, 0.33)),
    ])


def lamp(name, x, z, s, rng):
    return Node(name, (x, 0, z), children=[
        cylinder("Post", (0, 0, 0), 2.6, 0.07, (0.25, 0.28, 0.32), segments=8),
        block("Light", (0, 2.75, 0), (0.4, 0.4, 0.4), (1.0, 0.95, 0.7), shape="sphere:10x6"),
    ])


# ---- beach -----------------------------------------------------------------------------------

def palm(name, x, z, s, rng):
    lean = 0.5 if x > 0 else -0.5   # leaning out, away from the track
    pts = [(0, 0, 0), (lean * 0.3, 1.4 * s, 0.1), (lean * 0.8, 2.7 * s, 0.15),
           (lean * 1.4, 3.8 * s, 0.2)]
    node = Node(name, (x, 0, z))
    for k in range(3):
        node.add(rod(f"Trunk_{k}", pts[k], pts[k + 1], 0.16 - 0.025 * k, (0.66, 0.48, 0.3), 8))
    top = pts[-1]
    crown = Node("Crown", top)
    for k in range(5):
        yaw = 72 * k + rng.uniform(-10, 10)
        crown.add(Node(f"Leaf_{k}", (0, 0, 0), None, (0, yaw, 0), children=[
            Node("Blade", (0, -0.25, 0.9), (0.55, 0.12, 2.0), (28, 0, 0),
                 [mesh("sphere:8x4", (0.25, 0.72, 0.3))])]))
    crown.add(block("Coconuts", (0, -0.15, 0), (0.45, 0.35, 0.45), (0.45, 0.3, 0.15),
                    shape="sphere:8x6"))
    node.add(crown)
    return node


def umbrella(name, x, z, s, rng):
    c = rng.choice([(1, 0.35, 0.4), (0.2, 0.7, 1), (1, 0.8, 0.2), (0.5, 0.9, 0.4)])
    tilt = 10 if x > 0 else -10
    return Node(name, (x, 0, z), None, (0, 0, tilt), children=[
        cylinder("Pole", (0, 0, 0), 2.2, 0.04, WHITE, segments=6),
        block("Canopy", (0, 2.2, 0), (2.2, 0.55, 2.2), c, shape="sphere:12x6"),
        block("Towel", (0.9 if x < 0 else -0.9, 0.01, 0.5), (1.0, 0.02, 1.8), rng.choice(
            [(0.2, 0.6, 1), (1, 0.5, 0.7), (0.4, 0.85, 0.6)])),
    ])


def beach_ball(name, x, z, s, rng):
    return Node(name, (x, 0, z), children=[
        block("Ball", (0, 0.3, 0), (0.6, 0.6, 0.6), (1, 0.3, 0.3), shape="sphere:12x8"),
        Node("Band", (0, 0.3, 0), (0.62, 0.62, 0.62), (0, 0, 90),
             [mesh("torus:16x4", (1, 1, 1))]),
    ])


def sandcastle(name, x, z, s, rng):
    sand = (0.92, 0.78, 0.5)
    return Node(name, (x, 0, z), children=[
        block("Keep", (0, 0.35, 0), (1.2, 0.7, 1.2), sand),
        cylinder("TowerA", (0.6, 0, 0.6), 1.1, 0.25, sand, segments=8),
        cylinder("TowerB", (-0.6, 0, -0.6), 1.1, 0.25, sand, segments=8),
        block("Flag", (0.6, 1.3, 0.72), (0.02, 0.2, 0.3), (1, 0.3, 0.3)),
    ])


def lifebuoy(name, x, z, s, rng):
    return Node(name, (x, 0, z), children=[
        cylinder("Post", (0, 0, 0), 1.6, 0.06, (0.9, 0.9, 0.9), segments=6),
        Node("Ring", (0.08 if x < 0 else -0.08, 1.3, 0), (0.9, 0.9, 0.9), (0, 0, 90),
             [mesh("torus:16x6", (1, 0.4, 0.2))]),
    ])


# ---- snowy candy land ------------------------------------------------------------------------

def pine(name, x, z, s, rng):
    green = rng.choice([(0.18, 0.55, 0.38), (0.22, 0.62, 0.42)])
    node = Node(name, (x, 0, z), children=[
        cylinder("Trunk", (0, 0, 0), 0.8 * s, 0.14 * s, BROWN, segments=6)])
    for k, (w, y) in enumerate(((2.0, 0.8), (1.5, 1.6), (0.95, 2.35))):
        node.add(cylinder(f"Tier_{k}", (0, y * s, 0), 0.75 * s, w * s / 2, green, segments=8))
    node.add(block("Snow", (0, 3.2 * s, 0), (0.55 * s, 0.45 * s, 0.55 * s), WHITE,
                   shape="sphere:8x6"))
    return node


def snowman(name, x, z, s, rng):
    face = -1 if x > 0 else 1
    return Node(name, (x, 0, z), children=[
        block("Base", (0, 0.5, 0), (1.0, 1.0, 1.0), WHITE, shape="sphere:12x8"),
        block("Body", (0, 1.25, 0), (0.72, 0.72, 0.72), WHITE, shape="sphere:12x8"),
        block("Head", (0, 1.8, 0), (0.5, 0.5, 0.5), WHITE, shape="sphere:12x8"),
        rod("Nose", (0.2 * face, 1.8, 0), (0.45 * face, 1.78, 0), 0.05, (1, 0.55, 0.1), 6),
        cylinder("Hat", (0, 2.0, 0), 0.3, 0.2, (0.15, 0.15, 0.2), segments=10),
    ])


def candy_cane(name, x, z, s, rng):
    node = Node(name, (x, 0, z), children=[
        cylinder("Stick", (0, 0, 0), 2.4 * s, 0.12, WHITE, segments=8),
        Node("Hook", (0.25, 2.4 * s, 0), (0.55, 0.9, 0.55), (90, 0, 0),
             [mesh("torus:16x6", (0.95, 0.2, 0.25))]),
    ])
    for k in range(2):
        node.add(Node(f"Stripe_{k}", (0, (0.6 + 0.8 * k) * s, 0), (0.33, 0.5, 0.33), (0, 0, 15),
                      [mesh("torus:12x4", (0.95, 0.2, 0.25))]))
    return node


def lollipop(name, x, z, s, rng):
    c = rng.choice([(1, 0.45, 0.75), (0.5, 0.8, 1), (1, 0.8, 0.3), (0.6, 0.95, 0.5)])
    return Node(name, (x, 0, z), children=[
        cylinder("Stick", (0, 0, 0), 1.8 * s, 0.05, WHITE, segments=6),
        Node("Candy", (0, 1.8 * s + 0.5, 0), (1.1, 0.1, 1.1), (0, 0, 90),
             [mesh("cylinder:16", c)]),
        Node("Swirl", (0.12 if x < 0 else -0.12, 1.8 * s + 0.5, 0), (0.6, 0.6, 0.6), (0, 0, 90),
             [mesh("torus:16x4", WHITE)]),
    ])


def gift(name, x, z, s, rng):
    c = rng.choice([(0.95, 0.3, 0.35), (0.3, 0.6, 1), (0.5, 0.85, 0.4)])
    w = 0.8 * s
    return Node(name, (x, 0, z), None, (0, rng.uniform(-30, 30), 0), children=[
        block("Box", (0, w / 2, 0), (w, w, w), c),
        block("RibbonA", (0, w / 2, 0), (w + 0.02, w + 0.02, 0.14), (1, 0.9, 0.3)),
        block("RibbonB", (0, w / 2, 0), (0.14, w + 0.02, w + 0.02), (1, 0.9, 0.3)),
    ])


# Each theme's pieces: (builder, renderers, footprint radius, weight). Big pieces first.
KITS = [
    [(tree, 3, 1.3, 4), (bush, 2, 0.8, 3), (flowers, 4, 0.8, 2), (bench, 3, 0.9, 1),
     (lamp, 2, 0.4, 1)],
    [(palm, 9, 1.4, 3), (umbrella, 3, 1.2, 3), (beach_ball, 2, 0.4, 2), (sandcastle, 4, 1.0, 2),
     (lifebuoy, 2, 0.5, 1)],
    [(pine, 5, 1.1, 4), (snowman, 5, 0.7, 1), (candy_cane, 4, 0.6, 2), (lollipop, 3, 0.6, 2),
     (gift, 3, 0.6, 2)],
]

X_NEAR, X_FAR = 5.0, 8.6
Z_BACK, Z_FRONT = -1.5, 11.5


def backdrop(theme, colors):
    """Beyond the ground on both sides: meadow, sea, or snowfield."""
    out = []
    for i, side in enumerate((-1, 1)):
        out.append(Node(f"Far_{i}", (side * 25, -0.06, 5.0), (30, 0.1, 14.02), None,
                        [mesh("box", colors["far"])]))
    return out


def build(theme, seg, budget, sides=(-1, 1)):
    """The scenery of segment `seg`, at most `budget` renderers, on the given sides of x."""
    colors = PALETTES[theme]
    rng = random.Random(1000 * theme + seg)
    root = Node("Scenery")
    root.add(*backdrop(theme, colors))
    budget -= 2
    placed = []
    kit = KITS[theme]
    weights = [w for *_x, w in kit]
    tries = 0
    while budget > 0 and tries < 200:
        tries += 1
        builder, cost, radius, _w = rng.choices(kit, weights)[0]
        if cost > budget:
            continue
        s = rng.uniform(0.85, 1.15)
        side = rng.choice(sides)
        x = side * rng.uniform(X_NEAR + radius, X_FAR)
        z = rng.uniform(Z_BACK, Z_FRONT)
        if any((x - px) ** 2 + (z - pz) ** 2 < (radius + pr + 0.3) ** 2
               for px, pz, pr in placed):
            continue
        placed.append((x, z, radius * s))
        root.add(builder(f"{builder.__name__.title().replace('_', '')}_{len(placed)}",
                         x, z, s, rng))
        budget -= cost
    return root
