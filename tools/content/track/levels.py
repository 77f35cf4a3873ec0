"""Checks the campaign levels and challenges against the content: indices in range, difficulty
never falling from one level to the next, and the challenges' ball budget.

Campaign level n plays Level_<n mod 30>, so the order is Level_1 .. Level_29, then Level_0.
A challenge starts with 5 balls, a throw costs one and a finished segment gives one back: a
segment costs its obstacles' throws plus its goal, less one, even when every throw lands.
"""
import glob
import json
import os

import design

LEVELS = "resources/Game/Levels"
CHALLENGES = "resources/Game/Challenges"
CHALLENGE_BUDGET = 3
STARTING_BALLS = 5


def lone_throws(seg):
    """Throws a lone racer's obstacles take: it throws along the seam between the two middle
    columns, so a ball knocks one of the two blocks of a wall (a wall takes two throws); panes
    and dynamite go together."""
    kinds = [kind for kind, _z in design.SEGMENTS[seg][2]]
    return 2 * kinds.count("block") + 3 * kinds.count("glass")


def _load(path):
    with open(path) as f:
        return [(s["x"], s["y"]) for s in json.load(f)["segments"]]


def _by_id(folder, stem):
    files = glob.glob(os.path.join(folder, f"{stem}_*.level"))
    return sorted(((int(os.path.basename(p)[len(stem) + 1:-6]), p) for p in files))


def check(table, obstacle_throws, goal_of):
    """Prints the levels and challenges; returns the faults found."""
    faults = []
    nseg, nbask = len(design.SEGMENTS), len(design.BASKETS)

    def window(track):
        return min(min(table[(s, b, 2)], table[(s, b, 1)]) for s, b in track)

    def in_range(name, track):
        for s, b in track:
            if not (0 <= s < nseg and 0 <= b < nbask):
                faults.append(f"{name}: segment {s} / basket {b} is out of range")
        return all(0 <= s < nseg and 0 <= b < nbask for s, b in track)

    campaign = _by_id(LEVELS, "Level")
    order = [p for i, p in campaign if i != 0] + [p for i, p in campaign if i == 0]
    print("\nCampaign, in play order (segments, hardest segment, hardest basket, "
          "shortest window, obstacle throws of the lane):")
    previous = None
    for path in order:
        name = os.path.basename(path)[:-6]
        track = _load(path)
        if not in_range(name, track):
            continue
        here = (len(track), max(s for s, _ in track), max(b for _, b in track))
        throws = sum(obstacle_throws(s) for s, _ in track)
        print(f"  {name:9} {here[0]:2} segments, segment {here[1]}, basket {here[2]}, "
              f"window {window(track):.2f} s, {throws:2} obstacle throws")
        if previous and any(a < b for a, b in zip(here, previous[1])):
            faults.append(f"{name} is easier than {previous[0]}: {here} after {previous[1]}")
        previous = (name, here)
    if order and len(_load(order[0])) != 2:
        faults.append("the first level should have two segments")

    print("\nChallenges (balls a perfect run spends per segment: obstacle throws + goal - 1; "
          f"at most {CHALLENGE_BUDGET} in all):")
    for _i, path in _by_id(CHALLENGES, "Challenge"):
        name = os.path.basename(path)[:-6]
        track = _load(path)
        if not in_range(name, track):
            continue
        # A challenge may be raced alone: a shared hoop then asks for two goals.
        costs = [obstacle_throws(s) + max(goal_of(b, 1), goal_of(b, 2)) - 1 for s, b in track]
        with open(path) as f:
            reward = json.load(f).get("reward", 0)
        print(f"  {name:12} reward {reward:3}: {len(track)} segments {track}, costs {costs} "
              f"= {sum(costs)}, window {window(track):.2f} s")
        if sum(costs) > CHALLENGE_BUDGET:
            faults.append(f"{name} spends {sum(costs)} balls on a perfect run "
                          f"(budget {CHALLENGE_BUDGET})")
        lone = sum(lone_throws(s) + max(goal_of(b, 1), goal_of(b, 2)) - 1 for s, b in track)
        if lone >= STARTING_BALLS:
            faults.append(f"{name} raced alone spends {lone} balls on a perfect run, all "
                          f"{STARTING_BALLS} it starts with")
    return faults
