"""Where things stand on a segment, shared by every theme (themes differ in scenery only).

Segment frame: the racers' trampolines at z = 0, lanes along x, the ground's top at y = 0, the
next segment 14 m ahead. Baskets stand on the segment's basket anchor; obstacles in rows between
the racer and the nearest hoop. A hoop is placed by the release height that scores through it:
every throw is the same parabola shifted up or down, so "aim" is a height on the bounce. Near
the top of the bounce the racer hangs still for a while (wide windows); mid-bounce it moves fast
(short windows, twice a bounce).
"""
from aim import height_at
from baskets import Hoop, SharedHoop

SEGMENT_LENGTH = 14.0
GROUND_BACK, GROUND_FRONT = -2.0, 12.0
GROUND_HALF_WIDTH = 10.0

# The basket anchor: flat ground, or a raised deck (every hoop a little higher: the hoops meant
# for the top of the bounce are only just reached).
FLAT = (5.0, 0.0)
DECK = (5.0, 0.2)
DECK_SPAN = (3.6, 8.45)


def hoop_at(anchor, dz, release, s=1.4):
    """A hoop dz ahead of an anchor, as high as a release at `release` reaches there."""
    z = anchor[0] + dz
    return Hoop(dz, height_at(release, z) - anchor[1], s)


def shared_at(anchor, dz, release, radius=1.3):
    z = anchor[0] + dz
    return SharedHoop(dz, height_at(release, z) - anchor[1], radius)


# Basket ids, easiest first. Heights are set on flat ground; the deck shifts them with it.
BASKETS = [
    ("single hoop, big and low: the ball drops in steeply", "plain",
     [hoop_at(FLAT, 1.5, 4.72, s=1.6)]),
    ("single hoop, high: released near the top of the bounce", "plain",
     [hoop_at(FLAT, 0.45, 4.86, s=1.4)]),
    ("single small hoop, far and low: only the very top of the bounce reaches it", "plain",
     [hoop_at(FLAT, 2.0, 5.02, s=1.2)]),
    ("twin hoops stepping down and away: top and mid-bounce releases", "plain",
     [hoop_at(FLAT, -0.3, 4.9, s=1.4), hoop_at(FLAT, 0.6, 3.9, s=1.4)]),
    ("shared turning hoop: one wide ring for both lanes", "shared",
     shared_at(FLAT, 1.1, 4.72, radius=1.25)),
    ("shared turning hoop, high and near: from the very top of the bounce", "shared",
     shared_at(FLAT, 0.5, 5.02, radius=1.25)),
    ("triple hoops stepping down and away: top, mid-bounce and low releases", "plain",
     [hoop_at(FLAT, -0.3, 5.05, s=1.4), hoop_at(FLAT, 0.4, 4.0, s=1.4),
      hoop_at(FLAT, 1.3, 2.86, s=1.4)]),
]

# Hoops the obstacle rows may leave open: the mid-bounce hoops of the twin and triple baskets.
# Walls tall enough for them would hide every basket from the camera; the top hoop of each
# still has to be cleared for, so no segment is finished without clearing its lane.
UNSHIELDED = {(3, "Hoop_1/Goal"), (6, "Hoop_1/Goal"), (6, "Hoop_2/Goal")}

# Segment indices, easiest first: (description, anchor, rows as (kind, z), death pit).
SEGMENTS = [
    ("open lane, basket on the flat", FLAT, [], False),
    ("open lane, basket on a raised deck (flatter, shorter windows)", DECK, [], False),
    ("one block wall", FLAT, [("block", 2.7)], False),
    ("two block walls", FLAT, [("block", 2.2), ("block", 3.1)], False),
    ("a glass pane (stops two balls, breaks on the third)", FLAT, [("glass", 2.7)], False),
    ("a glass pane behind a block wall; basket on the deck, a pit beyond it", DECK,
     [("block", 2.2), ("glass", 3.0)], True),
    ("four block walls with dynamite low among them: knock the walls down one by one, or blow "
     "them all away with one mid-bounce throw; basket on the deck", DECK,
     [("block", 1.5), ("block", 2.05), ("dynamite", 2.45), ("block", 2.85), ("block", 3.4)],
     False),
    ("a glass pane, two block walls and dynamite low between them; basket on the deck, a pit "
     "beyond", DECK, [("glass", 1.6), ("block", 2.15), ("dynamite", 2.55), ("block", 2.95)],
     True),
]

# Releases the dynamite hangs across: mid-bounce, below the walls' band, so it takes a throw
# no basket wants, and its blast clears every wall within reach.
DYNAMITE_RELEASES = (3.35, 3.75)

# The pit beyond the baskets (segments with a death pit): spheres poking out of the ground in
# every lane's plane, behind the poles that stop every ball that went through a hoop.
PIT_SPAN = (8.7, 10.8)
PIT_ROWS = (9.2, 10.2)
PIT_LANES = (-3, -2, -1, 0, 1, 2, 3)
PIT_RADIUS, PIT_DEPTH = 1.0, 0.75

NEXT = (0.0, 0.0, SEGMENT_LENGTH)
