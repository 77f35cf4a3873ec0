"""The finish segment of each theme: a podium of four places along z (first in the middle and
highest), a finish arch the racers fly through, a stage wall with pennants behind the podium,
and the gem shower.

Racers land with their feet on a place and turn to face +x, so the places stand side by side
for a camera on the +x side; the first place's z is the track's length for the progress bar.
"""
import scenery
from prefab import GROUND, Node, block, box_collider, cylinder, mesh, ref, rod

# (place, z, height, colour): second, first, third left to right as seen from +x, fourth last.
PLACES = [
    (1, 0.0, 1.6, (1.0, 0.9, 0.32)),
    (2, -1.7, 1.15, (0.82, 0.86, 0.94)),
    (3, 1.7, 0.8, (0.95, 0.6, 0.32)),
    (4, 3.4, 0.5, (0.45, 0.65, 1.0)),
]
ARCH_Z, ARCH_HALF, ARCH_TOP = -4.5, 5.2, 8.6
BACK_X = -2.6
GROUND_BACK, GROUND_FRONT = -2.0, 10.0


def podium():
    node = Node("Podium")
    for place, z, h, color in PLACES:
        step = Node(f"Step_{place}", (0, 0, z), children=[
            block("Block", (0, h / 2, 0), (2.2, h, 1.6), color, comps=[box_collider()],
                  layer=GROUND),
            block("Top", (0, h + 0.02, 0), (2.3, 0.04, 1.7), (1, 1, 1)),
        ])
        # As many dots on the front (the +x face) as the place's number.
        for k in range(place):
            dz = (k - (place - 1) / 2) * 0.32
            step.add(Node(f"Dot_{k}", (1.11, h * 0.55, dz), (0.06, 0.22, 0.22), (0, 0, 90),
                          [mesh("cylinder:10", (1, 1, 1))]))
        node.add(step)
        node.add(Node(f"Place_{place}", (0, h, z)))
    return node


def arch(colors):
    node = Node("Arch", (0, 0, ARCH_Z))
    for i, x in enumerate((-ARCH_HALF, ARCH_HALF)):
        node.add(block(f"Pillar_{i}", (x, ARCH_TOP / 2, 0), (0.7, ARCH_TOP, 0.7),
                       (0.95, 0.3, 0.35)))
        node.add(block(f"Balloon_{i}", (x, ARCH_TOP + 0.7, 0), (0.9, 1.1, 0.9),
                       (1, 0.85, 0.2), shape="sphere:12x8"))
    # The chequered finish banner.
    n = 8
    w = 2 * ARCH_HALF / n
    for k in range(n):
        node.add(block(f"Check_{k}", (-ARCH_HALF + w * (k + 0.5), ARCH_TOP - 0.45, 0),
                       (w, 0.9, 0.3), (0.12, 0.12, 0.14) if k % 2 else (1, 1, 1)))
    return node


def backdrop(colors):
    """A stage wall behind the podium (on the far side from the camera), pennants on a line
    along its top."""
    node = Node("Backdrop")
    z0, z1 = PLACES[1][1] - 1.4, PLACES[3][1] + 1.4
    mid, length = (z0 + z1) / 2, z1 - z0
    node.add(block("Wall", (BACK_X, 1.7, mid), (0.2, 3.4, length), colors["stage"]))
    node.add(block("Stripe", (BACK_X + 0.11, 2.9, mid), (0.02, 0.35, length), (1, 1, 1)))
    for i, z in enumerate((z0, z1)):
        node.add(cylinder(f"Pole_{i}", (BACK_X, 0, z), 5.2, 0.08, (1, 1, 1), segments=8))
    node.add(rod("Line", (BACK_X + 0.05, 5.1, z0), (BACK_X + 0.05, 5.1, z1), 0.02, (1, 1, 1), 4))
    pennants = [(1, 0.35, 0.4), (1, 0.85, 0.2), (0.3, 0.75, 1), (0.45, 0.9, 0.45)]
    n = 9
    for k in range(n):
        z = z0 + length * (k + 0.5) / n
        node.add(Node(f"Pennant_{k}", (BACK_X + 0.08, 4.9, z), (0.03, 0.42, 0.42), (45, 0, 0),
                      [mesh("box", pennants[k % len(pennants)])]))
    return node


def gem_shower():
    return Node("Gems", (0, 7.5, 0.8), comps=[{
        "component": "ParticleSystem", "duration": 3.0, "looping": False,
        "playOnAwake": False, "startLifetime": {"x": 2.0, "y": 3.0},
        "startSpeed": {"x": 0.5, "y": 2.0}, "startSize": {"x": 0.35, "y": 0.6},
        "startColor": {"r": 0.3, "g": 0.95, "b": 1, "a": 1},
        "startColor2": {"r": 1, "g": 0.35, "b": 0.9, "a": 1},
        "gravityModifier": 0.45, "emissionRate": 45, "bursts": [{"time": 0, "count": 60}],
        "maxParticles": 300, "simulationSpace": 1, "shape": 1, "shapeRadius": 3.0,
        "colorOverLifetimeStart": {"r": 1, "g": 1, "b": 1, "a": 1},
        "colorOverLifetimeEnd": {"r": 1, "g": 1, "b": 1, "a": 0},
        "sizeOverLifetimeEnd": 0.6}])


def build(theme):
    colors = scenery.PALETTES[theme]
    mid = (GROUND_FRONT + GROUND_BACK) / 2
    length = GROUND_FRONT - GROUND_BACK
    root = Node("End", comps=[{
        "component": "Segment", "isEnd": True,
        "rankPlaces": [ref(f"Podium/Place_{p}") for p, *_x in sorted(PLACES)],
        "gemParticle": ref("Gems")}], children=[
        Node("Ground", (0, -0.25, mid), (20, 0.5, length), None,
             [mesh("box", colors["ground"]), box_collider()], layer=GROUND),
        Node("Carpet", (0, 0.006, 0.85), (3.4, 0.012, 8.6), None,
             [mesh("box", (0.9, 0.15, 0.2))]),
        podium(), arch(colors), backdrop(colors), gem_shower(),
    ])
    root.add(scenery.build(theme, 100, 14, sides=(-1,)))
    return root
