#!/usr/bin/env python3
"""Writes the track content and checks that every segment and basket pair can be scored.

  resources/Game/Baskets/Basket_<id>.prefab          the baskets, easiest first
  resources/Game/Segments/Theme_<t>/Segment_<i>.prefab  track segments, easiest first
  resources/Game/Segments/Theme_<t>/End.prefab       the finish with its podium
  resources/Game/Effects/Goal.prefab                 the burst a goal leaves

Then it prints, for every segment and basket, how long in each bounce a release scores (the
whole time and the longest unbroken stretch, in seconds) and how many throws the segment's
obstacles take, and checks the level and challenge files against them.

Run from the repository root: tools/content/track/make_track.py [--no-write] [--levels]
"""
import glob
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import aim  # noqa: E402
import design  # noqa: E402
import finish  # noqa: E402
import scenery  # noqa: E402
from baskets import plain_basket, shared_basket  # noqa: E402
from obstacles import DEPTH, row_nodes  # noqa: E402
from prefab import (BLOCK, DEATH_ZONE, DYNAMITE, GLASS, GROUND, Node, box_collider,  # noqa: E402
                    mesh, ref, sphere_collider, write_prefab)

OUT = "resources/Game"
THEMES = 3
MIN_WINDOW = 0.25
EASIEST_WINDOW = 0.6
RENDERER_BUDGET = 60
SCENERY_MAX = 30


# ---- baskets ---------------------------------------------------------------------------------

def build_basket(i):
    _desc, kind, layout = design.BASKETS[i]
    name = f"Basket_{i}"
    return plain_basket(name, layout) if kind == "plain" else shared_basket(name, layout)


def lanes_of(racers):
    """The lanes' x, racer 0 first (as the segment lays out its trampolines)."""
    return [2.0 * (racers - 1) * 0.5 - 2.0 * k for k in range(racers)]


def basket_lanes(i, racers):
    """Where the basket copies stand across the anchor for `racers` racers."""
    return [0.0] if design.BASKETS[i][1] == "shared" else lanes_of(racers)


# ---- the throw check ---------------------------------------------------------------------------

def pair_colliders(seg, basket_index, racers, obstacles=True):
    """Every collider of a segment with its basket copies in place, obstacles or not."""
    anchor = design.SEGMENTS[seg][1]
    colliders = segment_skeleton(seg).collider_boxes()
    if not obstacles:
        colliders = [c for c in colliders if c[1] not in (BLOCK, GLASS, DYNAMITE)]
    basket = build_basket(basket_index)
    for x in basket_lanes(basket_index, racers):
        colliders += basket.collider_boxes((x, anchor[1], anchor[0]))
    return colliders


_ROW_BANDS = {}
# Sweeps with the obstacles cleared, by what they depend on: the anchor, the pit, the basket.
_CLEAR = {}


def check_pair(seg, basket_index, racers):
    """The lane of racer 0: windows per hoop (cleared obstacles), whether the obstacles stop
    every scoring throw, and faults."""
    lane = lanes_of(racers)[0]
    faults = []
    _desc, anchor, _rows, pit = design.SEGMENTS[seg]
    key = (anchor, pit, basket_index, racers)
    if key not in _CLEAR:
        _CLEAR[key] = aim.sweep(aim.Plane(lane, pair_colliders(seg, basket_index, racers, False)))
    clear = _CLEAR[key]
    goals = sorted({p for _t, _y, entered, _s in clear for p, _d in entered})
    windows = {}
    for goal in goals:
        flags = [bool(entered) and entered[0][0] == goal and entered[0][1]
                 for _t, _y, entered, _s in clear]
        windows[goal] = aim.window(flags)

    def runs(kind, test):
        heights = [y0 for _t, y0, entered, stop in clear[:aim.SAMPLES] if test(entered, stop)]
        if heights:
            faults.append(f"releases {min(heights):.2f}..{max(heights):.2f} {kind}")
    runs("go through two boxes", lambda e, s: len(e) > 1)
    runs("enter a box on the way up", lambda e, s: any(not down for _p, down in e))
    runs("score and then fall into the pit", lambda e, s: e and s and s[1] == DEATH_ZONE)
    pit = sum(1 for *_x, stop in clear if stop and stop[1] == DEATH_ZONE)
    blocked = None
    if design.SEGMENTS[seg][2]:
        full = aim.sweep(aim.Plane(lane, pair_colliders(seg, basket_index, racers, True)))
        open_goals = {e[0][0] for _t, _y, e, _s in full if e}
        blocked = sorted(open_goals)
        if any((basket_index, g) not in design.UNSHIELDED for g in open_goals):
            faults.append("a throw scores past the obstacles: " + ", ".join(open_goals))
        if open_goals and len(open_goals) >= len(goals):
            faults.append("every hoop can be scored without clearing the obstacles")
    return windows, blocked, pit / len(clear) * aim.BOUNCE_TIME, sorted(set(faults))


def scoring_heights():
    """Release heights that score somewhere, over every basket on either anchor."""
    lo, hi = 9.0, 0.0
    for anchor_seg in (0, 1):
        for b in range(len(design.BASKETS)):
            for racers in (1, 2):
                lane = lanes_of(racers)[0]
                anchor = design.SEGMENTS[anchor_seg][1]
                key = (anchor, False, b, racers)
                if key not in _CLEAR:
                    _CLEAR[key] = aim.sweep(
                        aim.Plane(lane, pair_colliders(anchor_seg, b, racers, False)))
                for _t, y0, entered, _s in _CLEAR[key]:
                    if entered and (b, entered[0][0]) not in design.UNSHIELDED:
                        lo, hi = min(lo, y0), max(hi, y0)
    return lo, hi


# ---- segments --------------------------------------------------------------------------------

def row_band(z, kind):
    """Heights a row at z must cover to stop every scoring throw (the dynamite: the throws
    between its releases)."""
    if kind == "dynamite":
        (lo_y0, hi_y0), extra = design.DYNAMITE_RELEASES, 0.05
    else:
        (lo_y0, hi_y0), extra = _ROW_BANDS["heights"], 0.12
    d = DEPTH[kind] / 2
    zs = [z - d + 2 * d * k / 10 for k in range(11)]
    margin = aim.RADIUS + extra
    lo = min(aim.height_at(lo_y0, q) for q in zs) - margin
    hi = max(aim.height_at(hi_y0, q) for q in zs) + margin
    return lo, hi


def obstacle_nodes(seg, colors):
    """The segment's rows of obstacles, or none on an open lane."""
    rows = design.SEGMENTS[seg][2]
    if not rows:
        return None
    node = Node("Obstacles")
    for k, (kind, z) in enumerate(rows):
        lo, hi = row_band(z, kind)
        node.add(row_nodes(k, kind, z, lo, hi, colors))
    return node


def ground_nodes(seg, colors):
    """The ground (wide enough for four lanes and the scenery), the lane strip, the deck."""
    half = design.GROUND_HALF_WIDTH
    length = design.GROUND_FRONT - design.GROUND_BACK
    mid = (design.GROUND_FRONT + design.GROUND_BACK) / 2
    out = [Node("Ground", (0, -0.25, mid), (2 * half, 0.5, length), None,
                [mesh("box", colors["ground"]), box_collider()], layer=GROUND),
           Node("Lane", (0, 0.005, mid), (8.6, 0.01, length), None,
                [mesh("box", colors["lane"])])]
    anchor = design.SEGMENTS[seg][1]
    if anchor[1] > 0:
        z0, z1 = design.DECK_SPAN
        out.append(Node("Deck", (0, anchor[1] / 2, (z0 + z1) / 2), (9.0, anchor[1], z1 - z0),
                        None, [mesh("box", colors["deck"]), box_collider()], layer=GROUND))
        out.append(Node("DeckEdge", (0, anchor[1] + 0.01, z0 + 0.1), (9.0, 0.02, 0.2), None,
                        [mesh("box", colors["deckEdge"])]))
    return out


def pit_nodes(colors):
    """The glowing pit beyond the baskets and its death zones (sphere triggers: only the
    baskets' scoring boxes may be box triggers)."""
    z0, z1 = design.PIT_SPAN
    pit = Node("Pit", (0, 0, 0), children=[
        Node("Surface", (0, 0.02, (z0 + z1) / 2), (9.4, 0.02, z1 - z0), None,
             [mesh("box", colors["pit"], lit=False)]),
        Node("Glow", (0, 0.035, (z0 + z1) / 2), (8.4, 0.02, z1 - z0 - 0.6), None,
             [mesh("box", colors["pitGlow"], lit=False)]),
    ])
    for r, z in enumerate(design.PIT_ROWS):
        for x in design.PIT_LANES:
            pit.add(Node(f"Zone_{r}_{x:+d}", (x, -design.PIT_DEPTH, z), None, None,
                         [sphere_collider(design.PIT_RADIUS, trigger=True)], layer=DEATH_ZONE))
    return pit


def segment_root(name, anchor):
    return Node(name, (0, 0, 0), comps=[{
        "component": "Segment", "trampoline": ref("Trampolines"), "basket": ref("Baskets"),
        "next": ref("Next"), "isEnd": False}], children=[
        Node("Trampolines", (0, 0, 0)),
        Node("Baskets", (0, anchor[1], anchor[0])),
        Node("Next", design.NEXT),
    ])


def segment_skeleton(seg, theme=0):
    """The segment without scenery: what the throw check needs."""
    colors = scenery.PALETTES[theme]
    _desc, anchor, _rows, pit = design.SEGMENTS[seg]
    root = segment_root(f"Segment_{seg}", anchor)
    root.add(*ground_nodes(seg, colors))
    root.add(obstacle_nodes(seg, colors))
    if pit:
        root.add(pit_nodes(colors))
    return root


def build_segment(seg, theme):
    root = segment_skeleton(seg, theme)
    budget = min(SCENERY_MAX, RENDERER_BUDGET - 2 - root.renderers())
    root.add(scenery.build(theme, seg, budget))
    return root


# ---- effects ---------------------------------------------------------------------------------

def goal_effect():
    """The burst a goal leaves at the hoop: confetti and sparkles, once."""
    def burst(name, c1, c2, count, speed, size, gravity, lifetime):
        return Node(name, comps=[{
            "component": "ParticleSystem", "duration": 1.0, "looping": False,
            "playOnAwake": True, "startLifetime": {"x": lifetime[0], "y": lifetime[1]},
            "startSpeed": {"x": speed[0], "y": speed[1]},
            "startSize": {"x": size[0], "y": size[1]},
            "startColor": c1, "startColor2": c2, "gravityModifier": gravity,
            "emissionRate": 0, "bursts": [{"time": 0, "count": count}], "maxParticles": count,
            "simulationSpace": 1, "shape": 1, "shapeRadius": 0.35,
            "colorOverLifetimeStart": {"r": 1, "g": 1, "b": 1, "a": 1},
            "colorOverLifetimeEnd": {"r": 1, "g": 1, "b": 1, "a": 0},
            "sizeOverLifetimeEnd": 0.4}])

    def c(r, g, b):
        return {"r": r, "g": g, "b": b, "a": 1}
    root = burst("Goal", c(1, 0.85, 0.1), c(1, 0.25, 0.55), 40, (2.5, 4.5), (0.16, 0.3), 0.9,
                 (0.6, 1.1))
    root.add(burst("Confetti", c(0.2, 0.8, 1), c(0.45, 1, 0.35), 30, (2.0, 4.0), (0.14, 0.26), 0.7,
                   (0.7, 1.2)))
    root.add(burst("Sparkle", c(1, 1, 1), c(1, 1, 0.7), 16, (0.8, 2.0), (0.2, 0.34), 0.0,
                   (0.3, 0.6)))
    return root


# ---- report ----------------------------------------------------------------------------------

BLAST_RADIUS = 2.0  # Configs/Config.json gameplay.dynamite


def blasted_rows(seg):
    """Rows of blocks the dynamite in column x = 1 clears (within the blast radius of its
    centre, as the physics' sphere overlap sees the blocks' boxes), and the other columns it
    reaches."""
    boxes = segment_skeleton(seg).collider_boxes()
    bombs = [b for b in boxes if b[1] == DYNAMITE and b[2][0] < 1 < b[3][0]]
    rows, columns = set(), set()
    for _k, _l, lo, hi, _n, _p in bombs:
        centre = [(a + b) / 2 for a, b in zip(lo, hi)]
        for _k2, layer, blo, bhi, _n2, path in boxes:
            if layer != BLOCK:
                continue
            d2 = sum(max(bl - c, 0, c - bh) ** 2 for c, bl, bh in zip(centre, blo, bhi))
            if d2 < BLAST_RADIUS ** 2:
                row = path.split("/")[1]
                if blo[0] < 1 < bhi[0]:
                    rows.add(row)
                else:
                    columns.add((blo[0] + bhi[0]) / 2)
    return rows, columns


def obstacle_throws(seg, shortcut=False):
    """Throws a lane's obstacles take at least: a wall one, a glass pane three; with
    `shortcut`, one at the dynamite instead of the walls its blast clears."""
    rows = design.SEGMENTS[seg][2]
    walls = sum(1 for kind, _z in rows if kind == "block")
    glass = sum(3 for kind, _z in rows if kind == "glass")
    bombs = sum(1 for kind, _z in rows if kind == "dynamite")
    if not shortcut or not bombs:
        return glass + walls
    return glass + bombs + walls - len(blasted_rows(seg)[0])


def goal_of(basket, racers):
    """The goal a segment counts for each racer: its scoring boxes over the racers."""
    boxes = sum(1 for c in build_basket(basket).collider_boxes() if c[0] == "trigger")
    copies = len(basket_lanes(basket, racers))
    return boxes * copies // racers


def report():
    lo, hi = _ROW_BANDS["heights"]
    print(f"scoring releases over all baskets: {lo:.2f} .. {hi:.2f} above the trampoline")
    print("\nWindows: seconds of each 3.14 s bounce whose release scores, whole (longest "
          "unbroken stretch); one entry per hoop, nearest first.\n"
          "Lanes: two racers (x = 1) and a lone racer (x = 0). Obstacles must be cleared first.")
    table = {}
    failures = []
    for seg in range(len(design.SEGMENTS)):
        throws = obstacle_throws(seg)
        short = obstacle_throws(seg, shortcut=True)
        note = ""
        if any(kind == "dynamite" for kind, _z in design.SEGMENTS[seg][2]):
            rows, others = blasted_rows(seg)
            full = aim.sweep(aim.Plane(1.0, pair_colliders(seg, 0, 2, True)))
            hits = [y0 for _t, y0, _e, stop in full[:aim.SAMPLES] if stop and stop[1] == DYNAMITE]
            flags = [bool(stop and stop[1] == DYNAMITE) for _t, _y, _e, stop in full]
            total, longest = aim.window(flags)
            note = (f", {short} through the dynamite (hit by releases {min(hits):.2f}.."
                    f"{max(hits):.2f}: {total:.2f}({longest:.2f}) s; its blast clears "
                    f"{len(rows)} walls of its lane and reaches the columns at "
                    f"{sorted(others)})") if hits else ", THE DYNAMITE CANNOT BE HIT"
            if not hits:
                failures.append(f"segment {seg}: no throw reaches the dynamite")
        print(f"\nSegment {seg}: {design.SEGMENTS[seg][0]}\n  obstacle throws {throws}{note}")
        for b in range(len(design.BASKETS)):
            cells = []
            for racers in (2, 1):
                windows, blocked, pit, faults = check_pair(seg, b, racers)
                expect = goal_of(b, racers)
                hoops = sorted(windows.items(), key=lambda kv: kv[0])
                text = " ".join(f"{w:.2f}({l:.2f})" for _g, (w, l) in hoops) or "none"
                need = len([c for c in build_basket(b).collider_boxes() if c[0] == "trigger"])
                if design.BASKETS[b][1] == "shared":
                    need = 1
                if len(hoops) < need:
                    faults.append("some hoop cannot be scored")
                worst = min((w for _g, (w, _l) in hoops), default=0.0)
                table[(seg, b, racers)] = worst
                if worst < MIN_WINDOW:
                    faults.append(f"window {worst:.2f} s is under {MIN_WINDOW}")
                extra = ""
                if blocked is not None:
                    extra += (" open past the obstacles: " + ", ".join(blocked)) if blocked \
                        else " all blocked"
                if pit:
                    extra += f" pit {pit:.2f}s"
                cells.append(f"{racers}p goal {expect}: {text}{extra}")
                for f in faults:
                    failures.append(f"segment {seg} basket {b} ({racers} racers): {f}")
            print(f"  basket {b}: " + " | ".join(cells))
    print("\nShortest window of each pair (two racers | alone), seconds per bounce; the "
          "obstacle throws of a lane in brackets:")
    print("             " + "".join(f"  basket {b:<4}" for b in range(len(design.BASKETS))))
    for seg in range(len(design.SEGMENTS)):
        cells = "".join(f"  {table[(seg, b, 2)]:.2f} | {table[(seg, b, 1)]:.2f}"
                        for b in range(len(design.BASKETS)))
        print(f"segment {seg} ({obstacle_throws(seg)}){cells}")
    for b in range(len(design.BASKETS)):
        boxes = build_basket(b).collider_boxes((0, 0, design.FLAT[0]))
        far = max(c[3][2] for c in boxes)
        if far > design.DECK_SPAN[1] - 0.1 or far > design.PIT_SPAN[0] - 0.2:
            failures.append(f"basket {b} reaches z = {far:.2f}, off the deck or into the pit")
    if table[(0, 0, 2)] < EASIEST_WINDOW:
        failures.append(f"segment 0 basket 0 window {table[(0, 0, 2)]:.2f} under "
                        f"{EASIEST_WINDOW}")
    return table, failures


def main(argv):
    write = "--no-write" not in argv
    _ROW_BANDS["heights"] = scoring_heights()
    if write:
        os.makedirs(f"{OUT}/Baskets", exist_ok=True)
        os.makedirs(f"{OUT}/Effects", exist_ok=True)
        for i in range(len(design.BASKETS)):
            write_prefab(f"{OUT}/Baskets/Basket_{i}.prefab", build_basket(i))
        write_prefab(f"{OUT}/Effects/Goal.prefab", goal_effect())
        for t in range(THEMES):
            folder = f"{OUT}/Segments/Theme_{t}"
            os.makedirs(folder, exist_ok=True)
            for stale in glob.glob(f"{folder}/*.prefab"):
                os.remove(stale)
            for seg in range(len(design.SEGMENTS)):
                root = build_segment(seg, t)
                write_prefab(f"{folder}/Segment_{seg}.prefab", root)
            write_prefab(f"{folder}/End.prefab", finish.build(t))
    budget = []
    for t in range(THEMES):
        counts = [build_segment(s, t).renderers() for s in range(len(design.SEGMENTS))]
        counts.append(finish.build(t).renderers())
        print(f"theme {t} renderers per segment (End last): {counts}")
        budget += [f"theme {t} piece {i} has {n} renderers" for i, n in enumerate(counts)
                   if n > RENDERER_BUDGET]
    print("basket renderers:", [build_basket(i).renderers() for i in range(len(design.BASKETS))])
    table, failures = report()
    if "--levels" in argv:
        import levels
        failures += levels.check(table, obstacle_throws, goal_of)
    for line in budget + failures:
        print("FAULT:", line)
    return 1 if failures or budget else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
