"""The baskets: plain hoops (one, two or three per lane) and the shared turning hoop.

A plain basket is placed once per lane with its root at the lane's spot on the segment's
basket anchor (the root's own position is overwritten), so every offset lives in the children.
Each hoop has a scoring box of its own ("Goal"), a trigger that a goal destroys; the effect it
leaves and the net it recolours come from its EffectOnDestroy.

The shared basket is placed once, in the middle, and both lanes' balls fall through one wide
ring. It carries two scoring boxes side by side, so that the per-racer goal the segment counts
(trigger boxes / racers) comes out as 1 with two racers (2 for a lone racer). Each box has its
own Rotation and turns the ring when scored, and is solid while it turns. The boxes stay put
(children of the root) while the ring turns: both racers may set it turning, one after the
other, and it then comes to rest at any angle, so boxes on the ring could end up beside the
lanes; the ring is round, so no angle looks wrong.
"""
import math

from prefab import (BASKET, DEFAULT, Node, block, box_collider, cylinder, mesh, ref, rod)

EFFECT = "Game/Effects/Goal"

RIM = (1.0, 0.45, 0.1)
NET = (1.0, 1.0, 1.0, 0.55)
BOARD = (0.98, 0.98, 0.97)
MARK = (0.93, 0.2, 0.16)
POLE = (0.22, 0.3, 0.45)

# The rim is the torus mesh (ring radius 0.5, tube 0.2) scaled by `s` across and flattened.
RIM_FLAT = 0.5
BOARD_W, BOARD_BELOW, BOARD_ABOVE, BOARD_T = 1.5, 0.3, 0.8, 0.1
# Upper hoops' poles stand beside the lane (lanes are 2 m apart).
SIDE_POLE_X = 0.95
# An upper hoop's scoring box: centre below the rim, height, depth as a share of the opening.
GOAL_UPPER = (-0.05, 0.06, 0.8)
# How far below the rim the front lip reaches (the net's front).
NET_LIP = 0.45


class Hoop:
    """One plain hoop: rim centre at (0, y, z) from the basket root, ring scale s."""

    def __init__(self, z, y, s=1.4):
        self.z, self.y, self.s = z, y, s
        # Set on hoops with another below them: their front lip and a deep scoring box would
        # catch the throws meant for the hoop below, so they keep a shallow box at the rim.
        self.upper = False

    @property
    def ring(self):
        return 0.5 * self.s

    @property
    def tube(self):
        return 0.2 * self.s

    @property
    def inner(self):
        return self.ring - self.tube

    @property
    def box_y(self):
        return GOAL_UPPER[0] if self.upper else -0.2

    @property
    def box_h(self):
        return GOAL_UPPER[1] if self.upper else 0.12

    @property
    def box_d(self):
        return GOAL_UPPER[2] * self.inner if self.upper else 2 * self.inner - 0.1

    @property
    def board_z(self):
        return self.ring + self.tube + 0.04 + BOARD_T / 2


def hoop_node(name, hoop):
    """The hoop object: rim, net, lips, scoring box and board."""
    s, inner, tube = hoop.s, hoop.inner, hoop.tube
    lip_half = tube * 0.8
    lip_h = 0.2 * RIM_FLAT
    bz = hoop.board_z
    net_h = 0.5
    return Node(name, (0, hoop.y, hoop.z), children=[
        Node("Rim", (0, 0, 0), (s, RIM_FLAT, s), None, [mesh("torus:24x6", RIM)]),
        Node("Net", (0, -net_h / 2 - 0.04, 0), (hoop.ring * 1.55, net_h / 2, hoop.ring * 1.55),
             None, [mesh("cylinder:10", NET)]),
        # The rim's front and back in the lane's plane: a ball that clips them bounces. The
        # front one reaches down over the net, so nothing scores by slipping in under the rim.
        None if hoop.upper else Node("LipFront", (0, (lip_h - NET_LIP) / 2, -hoop.ring), None,
                                     None, [box_collider((0.3, lip_h + NET_LIP, 2 * lip_half))],
                                     layer=DEFAULT),
        Node("LipBack", (0, 0, hoop.ring), None, None,
             [box_collider((0.3, 2 * lip_h, 2 * lip_half))], layer=DEFAULT),
        Node("Goal", (0, hoop.box_y, 0), None, None, [
            box_collider((inner * 1.4, hoop.box_h, hoop.box_d), trigger=True),
            {"component": "EffectOnDestroy", "effectPrefab": EFFECT, "net": ref(f"{name}/Net"),
             "offset": {"x": 0, "y": 0.25, "z": 0}, "destroyDelay": 2.5},
        ], layer=BASKET),
        Node("Board", (0, (BOARD_ABOVE - BOARD_BELOW) / 2, bz),
             (BOARD_W, BOARD_BELOW + BOARD_ABOVE, BOARD_T), None,
             [mesh("box", BOARD), box_collider()], layer=DEFAULT),
        # The shooter's square on the board, which also holds the rim.
        Node("Mark", (0, 0.3, bz - BOARD_T / 2 - 0.01), (0.62, 0.46, 0.02), None,
             [mesh("box", MARK)]),
    ])


def plain_basket(name, hoops):
    """Hoops, highest first, stepping down and away: a throw at a lower hoop passes under the
    ones above it. The lowest hoop's pole stands right behind its board, in the lane's plane,
    and stops every ball that got that far; the upper hoops stand on poles beside the lane."""
    root = Node(name)
    low = min(hoops, key=lambda h: h.y)
    for hoop in hoops:
        hoop.upper = hoop is not low
    for i, hoop in enumerate(hoops):
        hname = "Hoop" if len(hoops) == 1 else f"Hoop_{i}"
        root.add(hoop_node(hname, hoop))
        bz = hoop.z + hoop.board_z
        top = hoop.y - BOARD_BELOW
        if hoop is low:
            z = bz + BOARD_T / 2 + 0.11
            root.add(cylinder(f"{hname}_Pole", (0, 0, z), hoop.y + BOARD_ABOVE - 0.15, 0.11,
                              POLE, comps=[box_collider((1, 2, 1))], layer=DEFAULT))
        else:
            x = SIDE_POLE_X
            root.add(cylinder(f"{hname}_Pole", (x, 0, bz), top + 0.2, 0.09, POLE))
            root.add(block(f"{hname}_Arm", (x - 0.1, top + 0.12, bz), (0.2, 0.14, 0.14), POLE))
    return root


class SharedHoop:
    """The shared ring: centre (0, y, z) from the root, ring radius `radius`."""

    def __init__(self, z, y, radius=1.3):
        self.z, self.y, self.radius = z, y, radius


SHARED_TUBE = 0.08
SHARED_SEGMENTS = 12
SHARED_COLORS = [(1.0, 0.45, 0.1), (1.0, 0.85, 0.2)]
SHARED_LANES = (-1.0, 0.0, 1.0)
# The two scoring boxes split the ring off-centre, so a lone racer's ball (x = 0) enters one
# box only and each of two racers' balls (x = -1, 1) one box each.
SHARED_SPLIT = 0.5


def shared_chord(hoop, lane):
    """Half the length of the ring's opening in the plane x = lane, to the tube's inner edge."""
    r = hoop.radius - SHARED_TUBE
    return math.sqrt(max(r * r - lane * lane, 0.0))


def shared_basket(name, hoop):
    R, y, z = hoop.radius, hoop.y, hoop.z
    board_z = z + R + 0.3
    board_bottom, board_top = y - 0.5, y + 1.1
    ring = Node("Ring", (0, 0, 0))
    chord = 2 * R * math.sin(math.pi / SHARED_SEGMENTS)
    for k in range(SHARED_SEGMENTS):
        angle = 360.0 * (k + 0.5) / SHARED_SEGMENTS
        ring.add(Node(f"Seg_{k}", (0, 0, 0), None, (0, angle, 0), children=[
            Node("Piece", (0, 0, R * math.cos(math.pi / SHARED_SEGMENTS)),
                 (SHARED_TUBE * 2, chord / 2 + 0.02, SHARED_TUBE * 2), (0, 0, 90),
                 [mesh("cylinder:8", SHARED_COLORS[k % 2])])]))
    ring.add(Node("Net", (0, -0.32, 0), (R * 1.9, 0.3, R * 1.9), None,
                  [mesh("cylinder:16", NET)]))
    hub_y = 1.5
    arm = Node("Arm", (0, y, z), children=[
        ring,
        block("Hub", (0, hub_y, 0), (0.34, 0.34, 0.34), (0.95, 0.3, 0.55), shape="sphere:12"),
        cylinder("Rod", (0, hub_y, 0), 0.6, 0.05, POLE),
    ])
    for k in range(4):
        a = math.radians(45 + 90 * k)
        arm.add(rod(f"Rope_{k}", (0, hub_y, 0), (R * math.sin(a), 0.05, R * math.cos(a)),
                    0.025, (0.95, 0.95, 0.95)))

    root = Node(name, children=[arm])
    # The frame stands behind the ring: a wide board over a net down to the ground, so a ball
    # that went through (or under) the ring stops there.
    width = 2 * R + 0.9
    root.add(Node("Board", (0, (board_bottom + board_top) / 2, board_z),
                  (width, board_top - board_bottom, 0.12), None,
                  [mesh("box", BOARD), box_collider()], layer=DEFAULT))
    root.add(Node("Stripe", (0, board_top - 0.2, board_z - 0.07), (width, 0.16, 0.02),
                  None, [mesh("box", MARK)]))
    root.add(Node("Backstop", (0, board_bottom / 2, board_z), (width, board_bottom, 0.06), None,
                  [mesh("box", (1.0, 1.0, 1.0, 0.35)), box_collider()], layer=DEFAULT))
    for i, x in enumerate((-width / 2 - 0.1, width / 2 + 0.1)):
        root.add(cylinder(f"Post_{i}", (x, 0, board_z), board_top + 0.9, 0.12, POLE))
    root.add(block("Beam", (0, board_top + 0.8, board_z), (width + 0.4, 0.16, 0.16), POLE))
    root.add(block("Hanger", (0, board_top + 0.8, (z + board_z) / 2),
                   (0.14, 0.14, board_z - z), POLE))
    root.add(block("Drop", (0, (y + hub_y + 0.6 + board_top + 0.8) / 2, z),
                   (0.1, board_top + 0.8 - (y + hub_y + 0.6), 0.1), POLE))
    # The ring's front and back in each lane's plane, just outside the scoring boxes: where the
    # ring crosses the plane for the lanes at -1 and 1, a little inside it for a lone racer's
    # lane, whose plane meets the ring farther out than the boxes reach.
    depth = 2 * (shared_chord(hoop, 1.0) - 0.08)
    for lane in SHARED_LANES:
        c = depth / 2 + 0.1
        root.add(Node(f"LipFront_{lane:+.0f}", (lane, y - NET_LIP / 2 + 0.04, z - c), None, None,
                      [box_collider((0.4, NET_LIP + 0.08, 0.2))], layer=DEFAULT))
        root.add(Node(f"LipBack_{lane:+.0f}", (lane, y, z + c), None, None,
                      [box_collider((0.4, 0.16, 0.2))], layer=DEFAULT))
    # The scoring boxes, left and right of the split, each turning the ring when scored.
    for side, lo, hi in (("Left", -R, SHARED_SPLIT), ("Right", SHARED_SPLIT, R)):
        root.add(Node(f"Goal{side}", ((lo + hi) / 2, y - 0.2, z), None, None, [
            box_collider((hi - lo, 0.14, depth), trigger=True),
            {"component": "Rotation", "basket": ref("Arm/Ring"), "pivot": ref("Arm"),
             "trigger": ref(f"Goal{side}")},
            {"component": "EffectOnDestroy", "effectPrefab": EFFECT, "net": ref("Arm/Ring/Net"),
             "offset": {"x": 0, "y": 0.25, "z": 0}, "destroyDelay": 2.5},
        ], layer=BASKET))
    return root
