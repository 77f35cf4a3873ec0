"""The reward popup's animations: the chest's state machine (a closed chest that wobbles now and
then; on the trigger "OpenChest" the lid flies off, light bursts out and rays turn behind the open
chest) and the won item's (hidden until the integer "MoveBallPlayerTrampoline" names a ball, a
character or a trampoline; the item then rises out of the chest to its size and floats), and the
gem reward's turning rays.

The clips move the nodes reward_popup.py lays out, by their paths under the animated object.
"""
import math

import motion

from reward_popup import ITEM_START, ITEMS, OPENING, SPARKS

ANIMS = "Anims/UI/"
LOOP, ONCE = 2, 1


def curve(points, mode="flat"):
    """Keys through (time, value) points. "flat": each key eases in and out (extremes and
    holds); "smooth": slopes through the neighbours, level at the ends; "linear": straight
    segments."""
    keys = []
    for i, (t, v) in enumerate(points):
        if mode == "linear":
            before = (v - points[i - 1][1]) / (t - points[i - 1][0]) if i > 0 else None
            after = (points[i + 1][1] - v) / (points[i + 1][0] - t) if i + 1 < len(points) else None
            tin = before if before is not None else after
            tout = after if after is not None else before
        elif mode == "smooth" and 0 < i < len(points) - 1:
            (t0, v0), (t1, v1) = points[i - 1], points[i + 1]
            tin = tout = (v1 - v0) / (t1 - t0)
        else:
            tin = tout = 0.0
        keys.append({"time": round(t, 4), "value": round(v, 4),
                     "inTangent": round(tin or 0.0, 4), "outTangent": round(tout or 0.0, 4)})
    return {"keys": keys}


def bind(path, kind, prop, points, mode="flat"):
    return {"path": path, "type": kind, "property": prop, "curve": curve(points, mode)}


def hold(path, kind, prop, value, length):
    return bind(path, kind, prop, [(0, value), (length, value)])


def scale(path, points, mode="flat", axes="xyz"):
    return [bind(path, "Transform", "localScale." + a, points, mode) for a in axes]


def position(path, axis, points, mode="flat"):
    return bind(path, "RectTransform", "anchoredPosition." + axis, points, mode)


def turn(path, points, mode="linear"):
    return bind(path, "Transform", "localEulerAngles.z", points, mode)


def alpha(path, points, mode="flat"):
    return bind(path, "Image", "color.a", points, mode)


def bob(length, periods, mean, amplitude):
    """A sine over `periods` whole periods of `length`, starting at `mean` and going up."""
    points, slopes = [], []
    step = length / periods / 4.0
    w = 2 * math.pi * periods / length
    for i in range(periods * 4 + 1):
        t = i * step
        points.append((t, mean + amplitude * math.sin(w * t)))
        slopes.append(amplitude * w * math.cos(w * t))
    c = curve(points)
    for k, s in zip(c["keys"], slopes):
        k["inTangent"] = k["outTangent"] = round(s, 4)
    return c


def clip(length, wrap, curves):
    return {"length": length, "wrapMode": wrap, "curves": curves}


# ---------------------------------------------------------------------------------------------
# The chest

LID = "Box/LidHinge/Lid"
RAY_STEP = 30  # degrees between two of the twelve rays (Sprites/UI/rays)
SPARK_PATHS = ["Sparks/Spark%d" % (i + 1) for i in range(SPARKS)]


def closed_pose(length):
    """What the opening changes, held at the closed chest's values."""
    curves = [alpha(LID, [(0, 1), (length, 1)]),
              hold(LID, "RectTransform", "anchoredPosition.x", 0, length),
              hold(LID, "Transform", "localEulerAngles.z", 0, length),
              alpha("RaysBack", [(0, 0), (length, 0)]),
              alpha("Box/InnerGlow", [(0, 0), (length, 0)]), alpha("Flash", [(0, 0), (length, 0)]),
              bind("Hint", "Text", "color.a", [(0, 1), (length, 1)])]
    curves += scale("RaysBack", [(0, 0), (length, 0)], axes="xy")
    for p in SPARK_PATHS:
        curves += scale(p, [(0, 0), (length, 0)], axes="xy")
    curves += scale(LID, [(0, 1), (length, 1)], axes="xy")
    return curves


def chest_idle():
    """The closed chest rests, then rattles as if something pushed from inside."""
    n = 2.2
    curves = closed_pose(n)
    curves.append(turn("Box", [(0, 0), (1.3, 0), (1.38, 5), (1.48, -5), (1.58, 3.5), (1.68, -2),
                               (1.8, 0), (n, 0)], "flat"))
    curves += scale("Box", [(0, 1), (1.2, 1), (1.3, 0.95), (1.42, 1.03), (1.8, 1), (n, 1)],
                    axes="y")
    curves += scale("Box", [(0, 1), (1.2, 1), (1.3, 1.04), (1.42, 0.98), (1.8, 1), (n, 1)],
                    axes="x")
    curves.append(position(LID, "y", [(0, 0), (1.32, 0), (1.42, 14), (1.52, 0), (1.6, 8),
                                      (1.7, 0), (n, 0)]))
    curves.append(alpha("Glow", [(0, 0.3), (1.3, 0.35), (1.55, 0.6), (n, 0.3)]))
    curves += scale("Glow", [(0, 0.7), (1.55, 0.8), (n, 0.7)], axes="xy")
    # Faint rays turn behind the closed chest: one ray's step a pass, so the loop is seamless.
    curves += [turn("Rays", [(0, 0), (n, -RAY_STEP)]), alpha("Rays", [(0, 0.35), (n, 0.35)])]
    curves += scale("Rays", [(0, 0.85), (n, 0.85)], axes="xy")
    curves += scale("Hint", [(0, 1), (1.2, 1), (1.4, 1.08), (1.7, 1), (n, 1)], axes="xy")
    return clip(n, LOOP, curves)


def chest_open():
    """The box squashes, the lid flies off turning, a flash and sparks burst from the opening
    and the rays grow behind the open chest."""
    n = 1.0
    curves = [turn("Box", [(0, 0), (n, 0)], "flat")]
    curves += scale("Box", [(0, 1), (0.08, 0.86), (0.2, 1.08), (0.34, 0.97), (0.46, 1), (n, 1)],
                    axes="y")
    curves += scale("Box", [(0, 1), (0.08, 1.1), (0.2, 0.95), (0.34, 1.02), (0.46, 1), (n, 1)],
                    axes="x")
    curves += [position(LID, "y", [(0, 0), (0.08, -10), (0.2, 120), (0.6, 560)], "smooth"),
               position(LID, "x", [(0, 0), (0.08, 0), (0.6, 320)], "smooth"),
               turn(LID, [(0, 0), (0.08, 0), (0.6, -110)]),
               alpha(LID, [(0, 1), (0.35, 1), (0.6, 0)])]
    curves += scale(LID, [(0, 1), (0.6, 0.8)], axes="xy")
    curves.append(bind("Hint", "Text", "color.a", [(0, 1), (0.2, 0)]))
    curves += [alpha("Box/InnerGlow", [(0, 0), (0.16, 0.9)]),
               alpha("Flash", [(0, 0), (0.1, 0), (0.16, 0.95), (0.55, 0)])]
    curves += scale("Flash", [(0, 0.3), (0.1, 0.3), (0.55, 2.6)], axes="xy")
    curves += [alpha("Rays", [(0, 0.35), (0.1, 0.1), (0.45, 0.7)]),
               alpha("RaysBack", [(0, 0), (0.2, 0), (0.6, 0.45)]),
               turn("Rays", [(0, 0), (n, -30)]), turn("RaysBack", [(0, 0), (n, 20)]),
               alpha("Glow", [(0, 0.3), (0.2, 0.9), (n, 0.8)])]
    curves += scale("Rays", [(0, 0.85), (0.1, 0.3), (0.45, 1.15), (0.65, 1)], axes="xy")
    curves += scale("RaysBack", [(0, 0), (0.2, 0), (0.7, 1)], axes="xy")
    curves += scale("Glow", [(0, 0.7), (0.2, 1.05), (n, 1)], axes="xy")
    for i, p in enumerate(SPARK_PATHS):
        # Out from the opening over the chest, fanned from low right to low left, near and far
        # by turns.
        ang = math.radians(-20 + 220 * i / (SPARKS - 1))
        reach = 280 + 80 * (i % 3)
        x, y = OPENING[0] + reach * math.cos(ang), OPENING[1] + reach * math.sin(ang)
        start = 0.12 + 0.03 * (i % 3)
        curves += [position(p, "x", [(0, OPENING[0]), (start, OPENING[0]), (start + 0.55, x)],
                            "smooth"),
                   position(p, "y", [(0, OPENING[1]), (start, OPENING[1]), (start + 0.55, y)],
                            "smooth"),
                   turn(p, [(0, 0), (start + 0.55, 180 if i % 2 else -180)])]
        curves += scale(p, [(0, 0), (start, 0), (start + 0.12, 1.2 - 0.1 * (i % 3)),
                            (start + 0.55, 0)], axes="xy")
    opening = clip(n, ONCE, curves)
    opening["events"] = [motion.shake_event(0.08, 0.9)]  # as the lid bursts off
    return opening


def chest_opened():
    """The open chest: the rays keep turning both ways and the light breathes."""
    n = 12.0
    curves = [alpha(LID, [(0, 0), (n, 0)]), bind("Hint", "Text", "color.a", [(0, 0), (n, 0)]),
              turn("Rays", [(0, -30), (n, -390)]), turn("RaysBack", [(0, 20), (n, 260)]),
              {"path": "Glow", "type": "Image", "property": "color.a",
               "curve": bob(n, 6, 0.8, 0.12)},
              {"path": "Box/InnerGlow", "type": "Image", "property": "color.a",
               "curve": bob(n, 6, 0.9, 0.1)},
              alpha("Rays", [(0, 0.7), (n, 0.7)]), alpha("RaysBack", [(0, 0.45), (n, 0.45)])]
    for a in "xy":
        curves.append({"path": "Rays", "type": "Transform", "property": "localScale." + a,
                       "curve": bob(n, 4, 1.0, 0.04)})
    for p in SPARK_PATHS:
        curves += scale(p, [(0, 0), (n, 0)], axes="xy")
    return clip(n, LOOP, curves)


CHEST = {
    "parameters": [{"name": "OpenChest", "type": "trigger"}],
    "defaultState": "Idle",
    "states": [{"name": "Idle", "clip": ANIMS + "ChestIdle", "loop": True},
               {"name": "Open", "clip": ANIMS + "ChestOpen"},
               {"name": "Opened", "clip": ANIMS + "ChestOpened", "loop": True}],
    "transitions": [{"from": "Idle", "to": "Open",
                     "conditions": [{"parameter": "OpenChest", "mode": "trigger"}]},
                    {"from": "Open", "to": "Opened", "exitTime": 1.0}],
}


# ---------------------------------------------------------------------------------------------
# The won item

def item_hidden():
    curves = scale("", [(0, 0), (0.1, 0)])
    curves += [position("", "x", [(0, ITEM_START[0]), (0.1, ITEM_START[0])]),
               position("", "y", [(0, ITEM_START[1]), (0.1, ITEM_START[1])])]
    return clip(0.1, ONCE, curves)


def item_rise(size, height):
    """Out of the chest once the lid is off: up past its place, growing past its size, then
    settling on both."""
    n = 1.1
    curves = scale("", [(0, 0), (0.28, 0), (0.75, size * 1.12), (n, size)])
    curves += [position("", "x", [(0, ITEM_START[0]), (n, ITEM_START[0])]),
               position("", "y", [(0, ITEM_START[1]), (0.28, ITEM_START[1]), (0.75, height + 30),
                                  (n, height)])]
    return clip(n, ONCE, curves)


def item_float(size, height):
    n = 2.4
    curves = [{"path": "", "type": "RectTransform", "property": "anchoredPosition.y",
               "curve": bob(n, 1, height, 14)}]
    for a in "xyz":
        curves.append({"path": "", "type": "Transform", "property": "localScale." + a,
                       "curve": bob(n, 2, size, size * 0.015)})
    return clip(n, LOOP, curves)


def chest_item():
    states = [{"name": "Hidden", "clip": ANIMS + "ChestItemHidden"}]
    transitions = []
    for index, (name, _, _) in sorted(ITEMS.items()):
        states += [{"name": name, "clip": ANIMS + "ChestItem" + name},
                   {"name": name + "Float", "clip": ANIMS + "ChestItem" + name + "Float",
                    "loop": True}]
        transitions += [{"from": "Hidden", "to": name, "conditions": [
                            {"parameter": "MoveBallPlayerTrampoline", "mode": "equals",
                             "threshold": index}]},
                        {"from": name, "to": name + "Float", "exitTime": 1.0}]
    return {"parameters": [{"name": "MoveBallPlayerTrampoline", "type": "int",
                            "defaultValue": -1}],
            "defaultState": "Hidden", "states": states, "transitions": transitions}


def gem_reward():
    """The gem reward's rays turn; the gem floats."""
    n = 12.0
    return clip(n, LOOP, [turn("Rays", [(0, 0), (n, -360)]),
                          {"path": "Icon", "type": "RectTransform",
                           "property": "anchoredPosition.y", "curve": bob(n, 5, 0, 12)}])


def files():
    """Every clip and controller, by resource path."""
    out = {ANIMS + "ChestIdle.anim": chest_idle(), ANIMS + "ChestOpen.anim": chest_open(),
           ANIMS + "ChestOpened.anim": chest_opened(), ANIMS + "Chest.controller": CHEST,
           ANIMS + "ChestItemHidden.anim": item_hidden(),
           ANIMS + "ChestItem.controller": chest_item(), ANIMS + "GemReward.anim": gem_reward()}
    for name, size, height in ITEMS.values():
        out[ANIMS + "ChestItem" + name + ".anim"] = item_rise(size, height)
        out[ANIMS + "ChestItem" + name + "Float.anim"] = item_float(size, height)
    return out
