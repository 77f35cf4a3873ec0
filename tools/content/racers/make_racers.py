#!/usr/bin/env python3
"""Writes the racers' content: the four characters and their shared clips, the eight balls with
their celebration effects, the four trampolines with their bounce clips and the racer label.

Everything is built from the procedural meshes, so the files are plain JSON prefabs and clips.
Run from anywhere: tools/content/racers/make_racers.py [resources dir]; it rewrites
Game/Players, Game/Balls, Game/Trampolines, Game/Hud/RacerLabel, Anims/Characters and
Anims/Trampolines under resources/. The output is deterministic.
"""
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from pngwriter import write_png  # noqa: E402

# Physics layers (Configs/Physics.json).
LAYER_BALL = 9
LAYER_PLAYER = 11

# Wrap modes of a clip.
ONCE, LOOP = 1, 2

# One bounce of a racer on its trampoline, in seconds.
BOUNCE = math.pi

# ---------------------------------------------------------------------------------------------
# JSON output


def dump(value, indent=0):
    """JSON with small objects and lists kept on one line, so the files stay readable."""
    flat = json.dumps(value, separators=(", ", ": "))
    if len(flat) + indent <= 100 or not isinstance(value, (dict, list)):
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, dict):
        items = [pad + json.dumps(k) + ": " + dump(v, indent + 2) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + dump(v, indent + 2) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def write_json(root, rel, value):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(dump(value) + "\n")
    print(path)


def r(x):
    """Rounds for the files: millimetres and hundredths of a degree are plenty."""
    v = round(x, 4)
    return 0 if v == 0 else v


def vec(x, y, z):
    return {"x": r(x), "y": r(y), "z": r(z)}


def rgba(c, a=None):
    if a is None:
        a = c[3] if len(c) > 3 else 1
    return {"r": r(c[0]), "g": r(c[1]), "b": r(c[2]), "a": r(a)}


# ---------------------------------------------------------------------------------------------
# Nodes


def node(name, pos=None, rot=None, scale=None, components=None, children=None, active=None,
         layer=None):
    n = {"name": name}
    if active is not None:
        n["active"] = active
    if layer is not None:
        n["layer"] = layer
    if pos is not None:
        n["position"] = vec(*pos)
    if rot is not None and any(rot):
        n["rotation"] = vec(*rot)
    if scale is not None:
        if isinstance(scale, (int, float)):
            scale = (scale, scale, scale)
        n["scale"] = vec(*scale)
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def renderer(mesh, color, lit=True):
    material = {"color": rgba(color), "lit": lit}
    if len(color) > 3 and color[3] < 1:
        material["transparent"] = True
    return {"component": "MeshRenderer", "mesh": mesh, "material": material}


def part(name, mesh, color, pos, scale, rot=None, lit=True, children=None):
    return node(name, pos, rot, scale, [renderer(mesh, color, lit)], children)


def ring_of(name, count, radius, y, size, colors, mesh="box", phase=0.0):
    """`count` pieces around the y axis (pads of a frame, springs, studs), colours in turn."""
    pieces = []
    for i in range(count):
        a = 2 * math.pi * (i + phase) / count
        pieces.append(part("%s%d" % (name, i), mesh, colors[i % len(colors)],
                           (radius * math.sin(a), y, radius * math.cos(a)), size,
                           (0, math.degrees(a), 0)))
    return pieces


# ---------------------------------------------------------------------------------------------
# Clips


def auto_tangents(keys, length, loop):
    """Flat at a turning point, else the neighbours' slope (clamped so a key never overshoots)."""
    out = []
    n = len(keys)
    for i, k in enumerate(keys):
        t, v = k[0], k[1]
        if len(k) == 4:
            out.append((t, v, k[2], k[3]))
            continue
        if i > 0:
            prev = keys[i - 1]
        elif loop and n > 2:
            prev = (keys[-2][0] - length, keys[-2][1])
        else:
            prev = None
        if i < n - 1:
            nxt = keys[i + 1]
        elif loop and n > 2:
            nxt = (keys[1][0] + length, keys[1][1])
        else:
            nxt = None
        slope = 0.0
        if prev is not None and nxt is not None:
            left = (v - prev[1]) / max(1e-6, t - prev[0])
            right = (nxt[1] - v) / max(1e-6, nxt[0] - t)
            if left * right > 0:
                slope = (nxt[1] - prev[1]) / max(1e-6, nxt[0] - prev[0])
                limit = 3 * min(abs(left), abs(right))
                slope = max(-limit, min(limit, slope))
        out.append((t, v, slope, slope))
    return out


def curve(keys, length, loop):
    keys = sorted(keys, key=lambda k: k[0])
    return {"keys": [{"time": r(t), "value": r(v), "inTangent": r(a), "outTangent": r(b)}
                     for t, v, a, b in auto_tangents(keys, length, loop)]}


def clip(length, wrap, channels, rest, events=None):
    """Keys every channel in `rest`: a channel a clip leaves alone holds its rest value, so the
    pose is whole whichever clip ran before."""
    loop = wrap == LOOP
    curves = []
    for (path, prop), value in rest.items():
        keys = channels.get((path, prop), [(0, value), (length, value)])
        curves.append({"path": path, "type": "Transform", "property": prop,
                       "curve": curve(keys, length, loop)})
    unknown = set(channels) - set(rest)
    if unknown:
        raise ValueError("channels without a rest value: %s" % sorted(unknown))
    data = {"length": r(length), "wrapMode": wrap, "curves": curves}
    if events:
        data["events"] = events
    return data


# ---------------------------------------------------------------------------------------------
# Characters
#
# Every character has the same animated joints, so the clips are shared:
#   Model (the whole figure, pivot at the hips' height) / Head, Arms (both arms and the hand
#   point, pivot between the shoulders) / ArmL, ArmR, and LegL, LegR (pivots at the hips).
# The root never animates: the game moves it. Positions below are from the feet.

MODEL_Y = 0.62            # Model pivot above the feet
NECK = (0, 0.80, -0.02)   # Head pivot
SHOULDERS = (0, 0.78, 0)  # Arms pivot
HAND = (0, 1.10, 0.35)    # where the held ball sits
SHOULDER_X = 0.23
HIP_X = 0.1
HIP_Y = 0.36
# Each arm points from its shoulder at the side of the held ball: tilted forward by this much.
ARM_TILT = math.degrees(math.atan2(HAND[2] - SHOULDERS[2] - 0.01, HAND[1] - SHOULDERS[1] - 0.02))
ARM_LENGTH = 0.43
# At the bottom of a bounce the root is 1 above the trampoline's origin and the mat's top is
# 0.35 above it: the figure reaches down this far as it touches the mat and springs off.
LANDING_DIP = 0.65
HAND_PATH = "Model/Arms/Hand"


def model(*children):
    return node("Model", (0, MODEL_Y, 0), children=list(children))


def at_model(p):
    return (p[0], p[1] - MODEL_Y, p[2])


def rel(p, origin):
    return (p[0] - origin[0], p[1] - origin[1], p[2] - origin[2])


def arm(side, sleeve, skin, hand_mesh="sphere:10", hand_size=0.13, arm_mesh="capsule:8x3",
        thickness=0.105):
    """An arm from the shoulder to a hand at the held ball's side."""
    x = -SHOULDER_X if side == "L" else SHOULDER_X
    return node("Arm" + side, (x, 0, 0), (ARM_TILT, 0, 0), children=[
        part("Sleeve", arm_mesh, sleeve, (0, ARM_LENGTH * 0.42, 0),
             (thickness, ARM_LENGTH * 0.42, thickness)),
        part("Fist", hand_mesh, skin, (0, ARM_LENGTH, 0), hand_size),
    ])


def arms(sleeve, skin, **kw):
    return node("Arms", at_model(SHOULDERS), children=[
        arm("L", sleeve, skin, **kw), arm("R", sleeve, skin, **kw),
        node("Hand", rel(HAND, SHOULDERS)),
    ])


def leg(side, trouser, shoe, shoe_size=(0.15, 0.09, 0.22), leg_mesh="capsule:8x3",
        shoe_mesh="sphere:10", thickness=0.13):
    x = -HIP_X if side == "L" else HIP_X
    return node("Leg" + side, at_model((x, HIP_Y, 0)), children=[
        part("Thigh", leg_mesh, trouser, (0, -0.16, 0), (thickness, 0.15, thickness)),
        part("Shoe", shoe_mesh, shoe, (0, -HIP_Y + shoe_size[1] / 2 + 0.005, 0.035), shoe_size),
    ])


def legs(trouser, shoe, **kw):
    return [leg("L", trouser, shoe, **kw), leg("R", trouser, shoe, **kw)]


def head(*children):
    return node("Head", at_model(NECK), children=list(children))


# Head parts are placed from the Head pivot; the head's own centre is HEAD_C from it.
HEAD_C = (0, 0.19, -0.06)
HEAD_R = 0.21


def face_point(x, y, out=0.0):
    """A point on the front of the round head, `x` right and `y` up from its centre."""
    z = math.sqrt(max(0.0, HEAD_R * HEAD_R - x * x - y * y))
    return (HEAD_C[0] + x, HEAD_C[1] + y, HEAD_C[2] + z + out)


def eyes(white=False, size=(0.05, 0.075, 0.03), spread=0.075, y=0.02, color=(0.1, 0.08, 0.12)):
    out = []
    for side, sx in (("L", -1), ("R", 1)):
        p = face_point(sx * spread, y, -0.004)
        children = [part("Shine", "sphere:6", (1, 1, 1), (0.12, 0.22, 0.5), (0.35, 0.3, 0.3),
                         lit=False)]
        out.append(part("Eye" + side, "sphere:10", color, p, size, children=children))
    return out


def cheeks(color=(1.0, 0.55, 0.6)):
    return [part("Cheek" + s, "sphere:8", color, face_point(sx * 0.12, -0.05, -0.012),
                 (0.06, 0.035, 0.03)) for s, sx in (("L", -1), ("R", 1))]


def smile(color=(0.45, 0.12, 0.14), width=0.05, y=-0.07):
    return part("Mouth", "sphere:8", color, face_point(0, y, -0.008), (width * 2, 0.03, 0.03))


def character_kid():
    """Sunny: a sporty kid in an orange shirt, blue shorts and a cap worn backwards."""
    skin = (1.0, 0.8, 0.62)
    shirt = (1.0, 0.62, 0.12)
    shorts = (0.18, 0.42, 0.95)
    shoe = (0.95, 0.22, 0.25)
    cap = (0.92, 0.18, 0.24)
    hair = (0.45, 0.26, 0.12)
    return model(
        part("Torso", "capsule:12x4", shirt, at_model((0, 0.6, 0)), (0.44, 0.22, 0.38)),
        part("Stripe", "cylinder:12", (1, 1, 1), at_model((0, 0.64, 0)), (0.45, 0.025, 0.39)),
        part("Shorts", "cylinder:12", shorts, at_model((0, 0.43, 0)), (0.42, 0.07, 0.36)),
        head(
            part("Face", "sphere:16", skin, HEAD_C, HEAD_R * 2),
            part("Hair", "sphere:12", hair, (0, 0.15, -0.09), (0.44, 0.3, 0.4)),
            part("Cap", "sphere:16", cap, (0, 0.255, -0.06), (0.44, 0.3, 0.44)),
            part("Visor", "cylinder:12", cap, (0, 0.27, -0.27), (0.28, 0.014, 0.24), (-12, 0, 0)),
            part("Button", "sphere:6", (1, 1, 1), (0, 0.4, -0.06), 0.05),
            part("EarL", "sphere:8", skin, (-0.205, 0.17, -0.07), (0.05, 0.08, 0.06)),
            part("EarR", "sphere:8", skin, (0.205, 0.17, -0.07), (0.05, 0.08, 0.06)),
            *eyes(), *cheeks(), smile(),
        ),
        arms(shirt, skin),
        *legs(skin, shoe),
    )


def character_buns():
    """Mina: a girl in a teal dress with two purple hair buns and pink bows."""
    skin = (0.66, 0.44, 0.3)
    dress = (0.1, 0.78, 0.72)
    hair = (0.4, 0.18, 0.55)
    bow = (1.0, 0.4, 0.7)
    shoe = (1.0, 0.85, 0.25)
    return model(
        part("Skirt", "sphere:16", dress, at_model((0, 0.5, 0)), (0.6, 0.42, 0.52)),
        part("Top", "capsule:12x4", dress, at_model((0, 0.68, 0)), (0.38, 0.16, 0.33)),
        part("Belt", "cylinder:16", (1, 1, 1), at_model((0, 0.6, 0)), (0.47, 0.02, 0.41)),
        head(
            part("Face", "sphere:16", skin, HEAD_C, HEAD_R * 2),
            part("Hair", "sphere:16", hair, (0, 0.225, -0.11), (0.46, 0.44, 0.44)),
            part("Fringe", "sphere:12", hair, (0, 0.33, 0.03), (0.3, 0.12, 0.16), (20, 0, 0)),
            part("BunL", "sphere:12", hair, (-0.16, 0.37, -0.09), 0.17),
            part("BunR", "sphere:12", hair, (0.16, 0.37, -0.09), 0.17),
            part("BowL", "sphere:8", bow, (-0.12, 0.3, -0.02), (0.08, 0.06, 0.05), (0, 0, 30)),
            part("BowR", "sphere:8", bow, (0.12, 0.3, -0.02), (0.08, 0.06, 0.05), (0, 0, -30)),
            *eyes(size=(0.055, 0.08, 0.03)), *cheeks((1.0, 0.45, 0.55)),
            smile((0.6, 0.15, 0.2), 0.04),
        ),
        arms(skin, skin),
        *legs(skin, shoe, shoe_size=(0.14, 0.08, 0.2), thickness=0.11),
    )


def character_frog():
    """Ribbit: a round green frog with bulging eyes and a little golden crown."""
    green = (0.36, 0.82, 0.28)
    dark = (0.2, 0.6, 0.2)
    belly = (1.0, 0.96, 0.72)
    gold = (1.0, 0.8, 0.15)
    eye_children = []
    for side, sx in (("L", -1), ("R", 1)):
        eye_children.append(part("Bulge" + side, "sphere:12", green, (sx * 0.12, 0.31, -0.04), 0.16,
                                 children=[
            part("White", "sphere:12", (1, 1, 1), (0, 0.1, 0.2), (0.8, 0.8, 0.7), lit=False),
            part("Pupil", "sphere:8", (0.08, 0.06, 0.1), (0, 0.12, 0.52), (0.42, 0.5, 0.2)),
        ]))
    spikes = [part("Spike%d" % i, "sphere:6", gold, (x, 0.44, -0.08), (0.04, 0.07, 0.04))
              for i, x in enumerate((-0.05, 0, 0.05))]
    return model(
        part("Body", "sphere:16", green, at_model((0, 0.58, -0.01)), (0.56, 0.56, 0.5)),
        part("Belly", "sphere:16", belly, at_model((0, 0.54, 0.08)), (0.44, 0.44, 0.36)),
        head(
            part("Face", "sphere:16", green, (0, 0.17, -0.07), (0.5, 0.36, 0.42)),
            part("Mouth", "sphere:12", (0.55, 0.12, 0.18), (0, 0.12, 0.1), (0.26, 0.03, 0.12)),
            part("CheekL", "sphere:8", (1.0, 0.55, 0.55), (-0.17, 0.15, 0.07), (0.06, 0.035, 0.03)),
            part("CheekR", "sphere:8", (1.0, 0.55, 0.55), (0.17, 0.15, 0.07), (0.06, 0.035, 0.03)),
            part("Spot0", "sphere:6", dark, (-0.1, 0.33, -0.18), (0.07, 0.03, 0.06)),
            part("Spot1", "sphere:6", dark, (0.14, 0.27, -0.22), (0.06, 0.03, 0.05)),
            *eye_children,
            part("Crown", "cylinder:8", gold, (0, 0.39, -0.08), (0.13, 0.03, 0.13)),
            *spikes,
        ),
        arms(green, green, hand_size=0.14),
        *legs(green, dark, shoe_size=(0.2, 0.07, 0.26), thickness=0.14),
    )


def character_robot():
    """Bolt: a boxy little robot with a screen face, an antenna and glowing eyes."""
    metal = (0.72, 0.8, 0.92)
    steel = (0.5, 0.56, 0.66)
    orange = (1.0, 0.55, 0.12)
    screen = (0.08, 0.1, 0.22)
    glow = (0.3, 1.0, 0.95)
    return model(
        part("Chest", "box", metal, at_model((0, 0.6, 0)), (0.42, 0.4, 0.32)),
        part("Light", "cylinder:12", orange, at_model((0, 0.65, 0.16)), (0.1, 0.01, 0.1),
             (90, 0, 0), lit=False),
        part("Belt", "box", steel, at_model((0, 0.43, 0)), (0.44, 0.06, 0.34)),
        head(
            part("Face", "box", metal, (0, 0.19, -0.08), (0.4, 0.32, 0.32)),
            part("Screen", "box", screen, (0, 0.18, 0.08), (0.32, 0.22, 0.01)),
            part("EyeL", "box", glow, (-0.07, 0.2, 0.086), (0.06, 0.07, 0.01), lit=False),
            part("EyeR", "box", glow, (0.07, 0.2, 0.086), (0.06, 0.07, 0.01), lit=False),
            part("Mouth", "box", glow, (0, 0.12, 0.086), (0.1, 0.02, 0.01), lit=False),
            part("EarL", "cylinder:10", orange, (-0.215, 0.19, -0.08), (0.1, 0.02, 0.1),
                 (0, 0, 90)),
            part("EarR", "cylinder:10", orange, (0.215, 0.19, -0.08), (0.1, 0.02, 0.1),
                 (0, 0, 90)),
            part("Antenna", "cylinder:6", steel, (0, 0.39, -0.08), (0.02, 0.05, 0.02)),
            part("Tip", "sphere:8", (1.0, 0.25, 0.3), (0, 0.46, -0.08), 0.07, lit=False),
        ),
        arms(steel, metal, hand_mesh="box", hand_size=0.11, arm_mesh="cylinder:8",
             thickness=0.09),
        *legs(steel, orange, shoe_size=(0.15, 0.08, 0.22), leg_mesh="cylinder:8",
              shoe_mesh="box", thickness=0.1),
    )


CHARACTERS = [character_kid, character_buns, character_frog, character_robot]

# The joints the clips drive and their rest values.
REST = {}
for _axis in "xyz":
    REST[("Model", "localEulerAngles." + _axis)] = 0.0
    REST[("Model", "localScale." + _axis)] = 1.0
    REST[("Model/Head", "localEulerAngles." + _axis)] = 0.0
REST[("Model", "localPosition.y")] = MODEL_Y
for _side in "LR":
    REST[("Model/Arms/Arm" + _side, "localEulerAngles.x")] = ARM_TILT
    REST[("Model/Arms/Arm" + _side, "localEulerAngles.z")] = 0.0
    REST[("Model/Leg" + _side, "localEulerAngles.x")] = 0.0
REST[("Model/Arms", "localEulerAngles.x")] = 0.0
REST[("Model/Arms", "localEulerAngles.z")] = 0.0

M_Y = ("Model", "localPosition.y")
M_RX, M_RY, M_RZ = (("Model", "localEulerAngles." + a) for a in "xyz")
M_SX, M_SY, M_SZ = (("Model", "localScale." + a) for a in "xyz")
H_RX, H_RY, H_RZ = (("Model/Head", "localEulerAngles." + a) for a in "xyz")
A_RX, A_RZ = ("Model/Arms", "localEulerAngles.x"), ("Model/Arms", "localEulerAngles.z")
AL_RX, AL_RZ = ("Model/Arms/ArmL", "localEulerAngles.x"), ("Model/Arms/ArmL", "localEulerAngles.z")
AR_RX, AR_RZ = ("Model/Arms/ArmR", "localEulerAngles.x"), ("Model/Arms/ArmR", "localEulerAngles.z")
LL_RX, LR_RX = ("Model/LegL", "localEulerAngles.x"), ("Model/LegR", "localEulerAngles.x")


def squash(keys):
    """Volume-keeping squash: the widths follow 1/sqrt(height)."""
    return {M_SY: keys, M_SX: [(t, 1 / math.sqrt(v)) for t, v in keys],
            M_SZ: [(t, 1 / math.sqrt(v)) for t, v in keys]}


REACH = 0.3  # seconds the figure takes to reach down to the mat, and as long to spring back


def spring_off(start=0.0):
    """From touching the mat at `start` back up to rest: the figure leaves the mat faster than
    the racer rises, so the landing reads as a push off the mat."""
    slope = 2 * LANDING_DIP / REACH
    keys = [(start, MODEL_Y - LANDING_DIP, -slope, slope)]
    for t in (0.1, 0.2):
        f = 1 - t / REACH
        keys.append((start + t, MODEL_Y - LANDING_DIP * f * f, slope * f, slope * f))
    keys.append((start + REACH, MODEL_Y, 0, 0))
    return keys


def reach_down(end):
    """The mirror of spring_off: from rest to touching the mat at `end`."""
    slope = 2 * LANDING_DIP / REACH
    keys = [(end - REACH, MODEL_Y, 0, 0)]
    for t in (0.2, 0.1):
        f = 1 - t / REACH
        keys.append((end - t, MODEL_Y - LANDING_DIP * f * f, -slope * f, -slope * f))
    keys.append((end, MODEL_Y - LANDING_DIP, -slope, slope))
    return keys


def landing(length):
    """A whole bounce: on the mat at its start and (looping) again at its end."""
    return spring_off() + reach_down(length)


def bounce_squash(length):
    return squash([(0, 0.8), (0.14, 1.1), (0.4, 1.0), (length - 0.4, 1.0), (length - 0.12, 1.05),
                   (length, 0.8)])


def clip_take():
    """A new ball comes up into the hands; it plays as the racer lands, so it starts on the mat."""
    L = REACH
    return clip(L, ONCE, {
        M_Y: spring_off(),
        A_RX: [(0, 75), (0.2, -6), (L, 0)],
        H_RX: [(0, 16), (L, 0)],
        M_RX: [(0, 12), (0.18, -3), (L, 0)],
        **squash([(0, 0.82), (0.14, 1.06), (L, 1)]),
    }, REST)


def clip_throw():
    L = 0.4
    return clip(L, ONCE, {
        A_RX: [(0, 0), (0.1, -10), (0.22, 58), (L, 0)],
        H_RX: [(0, 0), (0.1, -16), (0.22, 8), (L, 0)],
        M_RX: [(0, 0), (0.1, -10), (0.22, 12), (L, 0)],
        LR_RX: [(0, 0), (0.12, 0), (0.24, -22), (L, 0)],
        **squash([(0, 1), (0.1, 1.04), (0.22, 0.95), (L, 1)]),
    }, REST)


def clip_bounce_tuck():
    L = BOUNCE
    mid = L / 2
    return clip(L, LOOP, {
        M_Y: landing(L),
        **bounce_squash(L),
        LL_RX: [(0, 0), (0.6, 0), (1.15, -80), (2.0, -80), (2.6, 0), (L, 0)],
        LR_RX: [(0, 0), (0.6, 0), (1.15, -80), (2.0, -80), (2.6, 0), (L, 0)],
        M_RX: [(0, 0), (0.6, 0), (1.15, 10), (2.0, 10), (2.6, -3), (L, 0)],
        A_RX: [(0, 6), (0.25, -4), (mid, 12), (2.6, 0), (L, 6)],
        H_RX: [(0, 8), (0.3, -6), (mid, 6), (2.8, -4), (L, 8)],
    }, REST)


def clip_bounce_kick():
    L = BOUNCE
    return clip(L, LOOP, {
        M_Y: landing(L),
        **bounce_squash(L),
        LL_RX: [(0, 0), (0.5, -35), (0.95, 25), (1.4, -35), (1.85, 25), (2.3, -35), (2.75, 0),
                (L, 0)],
        LR_RX: [(0, 0), (0.5, 25), (0.95, -35), (1.4, 25), (1.85, -35), (2.3, 25), (2.75, 0),
                (L, 0)],
        M_RZ: [(0, 0), (0.8, 7), (2.35, -7), (L, 0)],
        M_RY: [(0, 0), (0.8, -12), (2.35, 12), (L, 0)],
        A_RZ: [(0, 0), (0.8, -10), (2.35, 10), (L, 0)],
        A_RX: [(0, 6), (0.3, -4), (1.57, 10), (2.8, 0), (L, 6)],
        H_RZ: [(0, 0), (0.9, 10), (2.4, -10), (L, 0)],
    }, REST)


def clip_fly_flip():
    L = BOUNCE
    return clip(L, LOOP, {
        M_Y: [(0, MODEL_Y)] + reach_down(L),
        M_RX: [(0, 0), (0.45, -15), (2.35, 360), (2.7, 368), (L, 360)],
        LL_RX: [(0, 0), (0.6, 0), (1.0, -90), (2.0, -90), (2.45, 0), (L, 0)],
        LR_RX: [(0, 0), (0.6, 0), (1.0, -90), (2.0, -90), (2.45, 0), (L, 0)],
        A_RX: [(0, 0), (0.6, 0), (1.0, 45), (2.0, 45), (2.45, 0), (L, 0)],
        H_RX: [(0, 0), (1.0, 20), (2.0, 20), (2.45, 0), (L, 0)],
        **squash([(0, 1), (0.3, 1.08), (0.7, 1), (L - 0.4, 1), (L - 0.15, 1.05), (L, 0.8)]),
    }, REST)


def clip_fly_spin():
    L = BOUNCE
    spread = [(0, ARM_TILT), (0.45, ARM_TILT), (0.85, 0), (2.1, 0), (2.5, ARM_TILT),
              (L, ARM_TILT)]
    return clip(L, LOOP, {
        M_Y: [(0, MODEL_Y)] + reach_down(L),
        M_RY: [(0, 0), (0.4, -20), (2.4, 720), (2.75, 728), (L, 720)],
        AL_RX: spread, AR_RX: spread,
        AL_RZ: [(0, 0), (0.45, 0), (0.85, 85), (2.1, 85), (2.5, 0), (L, 0)],
        AR_RZ: [(0, 0), (0.45, 0), (0.85, -85), (2.1, -85), (2.5, 0), (L, 0)],
        LL_RX: [(0, 0), (0.7, 0), (1.1, 15), (2.0, 15), (2.4, 0), (L, 0)],
        LR_RX: [(0, 0), (0.7, 0), (1.1, -30), (2.0, -30), (2.4, 0), (L, 0)],
        H_RX: [(0, 0), (0.9, -10), (2.1, -10), (2.5, 0), (L, 0)],
        **squash([(0, 1), (0.3, 1.08), (0.7, 1), (L - 0.4, 1), (L - 0.15, 1.05), (L, 0.8)]),
    }, REST)


def clip_finish():
    """A star jump and a pirouette on the way to the podium, landing arms up."""
    L = 3.1
    up = [(0, ARM_TILT), (0.45, ARM_TILT), (0.8, 0), (L, 0)]
    return clip(L, ONCE, {
        M_RY: [(0, 0), (0.9, 0), (2.3, 360), (L, 360)],
        M_RX: [(0, 0), (0.3, 10), (0.8, -8), (2.4, -8), (2.8, 0), (L, 0)],
        AL_RX: up, AR_RX: up,
        AL_RZ: [(0, 0), (0.45, 0), (0.8, 40), (2.3, 40), (2.7, 28), (L, 28)],
        AR_RZ: [(0, 0), (0.45, 0), (0.8, -40), (2.3, -40), (2.7, -28), (L, -28)],
        LL_RX: [(0, 0), (0.5, 0), (0.9, -25), (2.3, -25), (2.7, 0), (L, 0)],
        LR_RX: [(0, 0), (0.5, 0), (0.9, 25), (2.3, 25), (2.7, 0), (L, 0)],
        H_RX: [(0, 0), (0.3, 12), (0.8, -12), (2.6, -12), (L, -8)],
        **squash([(0, 1), (0.3, 0.88), (0.5, 1.1), (0.8, 1), (2.8, 1), (2.95, 0.9), (L, 1)]),
    }, REST)


def clip_win_cheer():
    """Hops with both arms up, waving them."""
    L = 0.8
    base = MODEL_Y
    return clip(L, LOOP, {
        M_Y: [(0, base), (0.08, base - 0.05), (0.38, base + 0.3), (0.68, base), (L, base)],
        **squash([(0, 0.9), (0.12, 1.08), (0.38, 1.0), (0.62, 1.02), (0.7, 0.88), (L, 0.9)]),
        AL_RX: [(0, 0), (L, 0)], AR_RX: [(0, 0), (L, 0)],
        AL_RZ: [(0, 20), (0.4, 42), (L, 20)],
        AR_RZ: [(0, -20), (0.4, -42), (L, -20)],
        H_RX: [(0, -5), (0.4, -14), (L, -5)],
        LL_RX: [(0, 0), (0.38, -18), (0.7, 0), (L, 0)],
        LR_RX: [(0, 0), (0.38, -18), (0.7, 0), (L, 0)],
    }, REST)


def clip_win_dance():
    """Sways side to side, pumping a fist in turn."""
    L = 1.6
    base = MODEL_Y
    q = L / 4
    return clip(L, LOOP, {
        M_Y: [(0, base), (q, base - 0.05), (2 * q, base), (3 * q, base - 0.05), (L, base)],
        M_RZ: [(0, 0), (q, 9), (2 * q, 0), (3 * q, -9), (L, 0)],
        M_RY: [(0, 0), (q, -22), (2 * q, 0), (3 * q, 22), (L, 0)],
        AL_RX: [(0, 0), (q, 0), (2 * q, 0), (3 * q, 90), (L, 0)],
        AR_RX: [(0, 0), (q, 90), (2 * q, 0), (3 * q, 0), (L, 0)],
        AL_RZ: [(0, 30), (q, 30), (3 * q, 10), (L, 30)],
        AR_RZ: [(0, -30), (q, -10), (3 * q, -30), (L, -30)],
        H_RZ: [(0, 0), (q, -12), (2 * q, 0), (3 * q, 12), (L, 0)],
        H_RX: [(0, -8), (L, -8)],
        LL_RX: [(0, 0), (q, -20), (2 * q, 0), (L, 0)],
        LR_RX: [(0, 0), (2 * q, 0), (3 * q, -20), (L, 0)],
    }, REST)


def clip_lose_sad():
    """Shoulders down, head hanging and shaking slowly."""
    L = 2.4
    base = MODEL_Y - 0.02
    return clip(L, LOOP, {
        M_Y: [(0, base), (1.2, base - 0.02), (L, base)],
        M_RX: [(0, 10), (1.2, 13), (L, 10)],
        **squash([(0, 0.96), (1.2, 0.92), (L, 0.96)]),
        A_RX: [(0, 128), (1.2, 122), (L, 128)],
        AL_RZ: [(0, -6), (L, -6)], AR_RZ: [(0, 6), (L, 6)],
        H_RX: [(0, 24), (1.2, 30), (L, 24)],
        H_RY: [(0, 0), (0.6, -14), (1.8, 14), (L, 0)],
    }, REST)


def clip_lose_shrug():
    """A shrug with open arms and a tilted head, then a slump."""
    L = 2.0
    base = MODEL_Y
    return clip(L, LOOP, {
        M_Y: [(0, base), (0.4, base + 0.03), (1.0, base - 0.02), (L, base)],
        A_RX: [(0, 118), (0.4, 100), (1.0, 122), (L, 118)],
        AL_RZ: [(0, 12), (0.4, 42), (1.0, 10), (L, 12)],
        AR_RZ: [(0, -12), (0.4, -42), (1.0, -10), (L, -12)],
        H_RZ: [(0, 0), (0.4, 16), (1.2, 10), (L, 0)],
        H_RX: [(0, 10), (0.4, 0), (1.0, 18), (L, 10)],
        M_RX: [(0, 4), (0.4, -2), (1.0, 8), (L, 4)],
        **squash([(0, 0.98), (0.4, 1.03), (1.0, 0.94), (L, 0.98)]),
    }, REST)


# name, builder, id, group, chance, title
CHARACTER_CLIPS = [
    ("Take", clip_take, 1, 0, 1, "Take the ball"),
    ("Throw", clip_throw, 2, 0, 1, "Throw"),
    ("Bounce_Tuck", clip_bounce_tuck, 10, 1, 1, "Bounce: knees tucked"),
    ("Bounce_Kick", clip_bounce_kick, 11, 1, 1, "Bounce: kicking"),
    ("Fly_Flip", clip_fly_flip, 20, 2, 1, "Fly: forward flip"),
    ("Fly_Spin", clip_fly_spin, 21, 2, 1, "Fly: spin"),
    ("Finish", clip_finish, 30, 3, 1, "Fly to the podium"),
    ("Win_Cheer", clip_win_cheer, 40, 4, 1, "Win: cheer"),
    ("Win_Dance", clip_win_dance, 41, 4, 1, "Win: dance"),
    ("Lose_Sad", clip_lose_sad, 50, 5, 1, "Lose: sad"),
    ("Lose_Shrug", clip_lose_shrug, 51, 5, 1, "Lose: shrug"),
]
CLIPS_DIR = "Anims/Characters/"


def player_prefab(index, build):
    entries = [{"title": title, "name": name, "id": id_, "group": group, "chance": chance}
               for name, _, id_, group, chance, title in CHARACTER_CLIPS]
    return node("Player_%d" % index, layer=LAYER_PLAYER, components=[
        {"component": "Player", "animator": {"ref": ""}, "movement": {"ref": ""},
         "ballSpawnPoint": {"ref": HAND_PATH}},
        {"component": "PlayerMovement"},
        {"component": "Corvix.SimpleAnimation", "target": {"ref": ""}, "animations": entries},
        {"component": "Animation", "clips": [CLIPS_DIR + c[0] for c in CHARACTER_CLIPS],
         "playAutomatically": False},
    ], children=[build()])


# ---------------------------------------------------------------------------------------------
# Balls: drawn within the unit sphere; the root is scaled to the ball's size.

BALL_SCALE = 0.45
EFFECTS_DIR = "Game/Balls/Effects/"


def seams(color, width=0.03, lit=True, small=0.3):
    """A basketball's eight-panel seams: two great circles and two curved side lines, each a
    thin disc through the ball that shows only where it comes out of the surface."""
    t = width / 2
    big = 1.012
    side = 2 * math.sqrt(0.25 - small * small) * 1.012
    return [
        part("SeamEquator", "cylinder:32", color, (0, 0, 0), (big, t, big), lit=lit),
        part("SeamMeridian", "cylinder:32", color, (0, 0, 0), (big, t, big), (0, 0, 90), lit=lit),
        part("SeamFront", "cylinder:32", color, (0, 0, small), (side, t, side), (90, 0, 0),
             lit=lit),
        part("SeamBack", "cylinder:32", color, (0, 0, -small), (side, t, side), (90, 0, 0),
             lit=lit),
    ]


def effect(name, **fields):
    """A celebration effect: off in the prefab; it starts when the game switches it on."""
    system = {"component": "ParticleSystem", "playOnAwake": True, "looping": True,
              "simulationSpace": 1, "shape": 1, "shapeRadius": 0.5, "maxParticles": 200}
    for key, value in fields.items():
        if key in ("startLifetime", "startSpeed", "startSize"):
            value = {"x": r(value[0]), "y": r(value[1])}
        elif key.startswith("startColor") or key.startswith("colorOverLifetime"):
            value = rgba(value)
        elif key == "bursts":
            value = [{"time": r(t), "count": c} for t, c in value]
        elif key == "texture":
            value = EFFECTS_DIR + value
        system[key] = value
    return node(name, (0, 0, 0), active=False, components=[system])


WHITE_FADE = dict(colorOverLifetimeStart=(1, 1, 1, 1), colorOverLifetimeEnd=(1, 1, 1, 0))


def sparkles(name, c1, c2, texture="Star", size=(0.22, 0.4)):
    """Stars bursting out of the ball and a few more twinkling after it."""
    return effect(name, duration=1.2, startLifetime=(0.6, 1.0), startSpeed=(1.5, 3.0),
                  startSize=size, startColor=c1, startColor2=c2, gravityModifier=0.25,
                  emissionRate=10, bursts=[(0, 16)], texture=texture, sizeOverLifetimeEnd=0.3,
                  colorOverLifetimeStart=(1, 1, 1, 1), colorOverLifetimeEnd=(1, 1, 1, 0.3))


def confetti(name, speed=(2.0, 3.8)):
    return effect(name, duration=2.0, startLifetime=(1.2, 1.8), startSpeed=speed,
                  startSize=(0.3, 0.45), startColor=(1, 1, 1), startColor2=(1, 1, 1),
                  gravityModifier=0.45, emissionRate=0, bursts=[(0, 30)], texture="Confetti",
                  colorOverLifetimeStart=(1, 1, 1, 1), colorOverLifetimeEnd=(1, 1, 1, 0.2),
                  sizeOverLifetimeEnd=0.8)


def trail(name, c1, c2, size=(0.24, 0.34), rate=45, texture=None, lit_end=(1, 1, 1, 0)):
    fields = dict(duration=1.0, startLifetime=(0.35, 0.6), startSpeed=(0.0, 0.25),
                  startSize=size, startColor=c1, startColor2=c2, emissionRate=rate,
                  shapeRadius=0.5, sizeOverLifetimeEnd=0.1, colorOverLifetimeStart=(1, 1, 1, 1),
                  colorOverLifetimeEnd=lit_end)
    if texture:
        fields["texture"] = texture
    return effect(name, **fields)


def ball_basketball():
    orange = (1.0, 0.47, 0.1)
    return [part("Leather", "sphere:24x16", orange, (0, 0, 0), 1.0),
            *seams((0.08, 0.05, 0.04))], [
        sparkles("FxSparkles", (1.0, 0.8, 0.1), (1.0, 0.55, 0.15)),
        confetti("FxConfetti"),
        trail("FxTrail", (1.0, 0.6, 0.15), (1.0, 0.85, 0.4)),
    ]


def ball_beach():
    bands = []
    colors = [(0.95, 0.2, 0.25), (1.0, 0.82, 0.1), (0.15, 0.45, 0.95)]
    for i, c in enumerate(colors):
        bands.append(part("Band%d" % i, "cylinder:32", c, (0, 0, 0), (1.012, 0.15, 1.012),
                          (90, 60 * i, 0)))
    return [part("Vinyl", "sphere:24x16", (1, 1, 1), (0, 0, 0), 1.0), *bands,
            part("CapTop", "cylinder:16", (1, 1, 1), (0, 0.47, 0), (0.36, 0.05, 0.36)),
            part("CapBottom", "cylinder:16", (1, 1, 1), (0, -0.47, 0), (0.36, 0.05, 0.36)),
            part("Valve", "cylinder:8", (0.95, 0.2, 0.25), (0, 0.51, 0), (0.08, 0.02, 0.08))], [
        effect("FxBubbles", duration=1.0, startLifetime=(0.8, 1.4), startSpeed=(0.4, 1.2),
               startSize=(0.1, 0.22), startColor=(0.8, 0.95, 1, 0.9),
               startColor2=(1, 1, 1, 0.9), gravityModifier=-0.08, emissionRate=14,
               bursts=[(0, 10)], texture="Bubble", **WHITE_FADE),
        effect("FxSplash", duration=1.2, startLifetime=(0.5, 0.9), startSpeed=(2.0, 3.5),
               startSize=(0.16, 0.26), startColor=(0.1, 0.5, 1.0), startColor2=(0.35, 0.75, 1.0),
               gravityModifier=0.9, emissionRate=0, bursts=[(0, 28)],
               colorOverLifetimeStart=(1, 1, 1, 1), colorOverLifetimeEnd=(1, 1, 1, 0.3)),
        confetti("FxConfetti"),
    ]


def ball_gold():
    gold = (1.0, 0.78, 0.18)
    jewels = [(0.95, 0.15, 0.3), (0.2, 0.5, 1.0), (0.2, 0.85, 0.4)]
    studs = ring_of("Jewel", 8, 0.465, 0, 0.15, jewels, mesh="sphere:8", phase=0.5)
    return [part("Gold", "sphere:24x16", gold, (0, 0, 0), 1.0),
            *seams((0.72, 0.45, 0.05)), *studs,
            part("Gleam", "sphere:8", (1, 1, 0.85), (-0.2, 0.27, -0.32), (0.16, 0.1, 0.06),
                 (30, 30, 0), lit=False)], [
        sparkles("FxSparkles", (1.0, 0.85, 0.2), (1.0, 1.0, 0.6), texture="Spark",
                 size=(0.3, 0.5)),
        effect("FxCoins", duration=1.5, startLifetime=(0.7, 1.1), startSpeed=(2.5, 4.0),
               startSize=(0.18, 0.26), startColor=(1, 1, 1), startColor2=(1, 1, 0.85),
               gravityModifier=0.8, emissionRate=0, bursts=[(0, 16)], texture="Coin",
               colorOverLifetimeStart=(1, 1, 1, 1), colorOverLifetimeEnd=(1, 1, 1, 0.5)),
        trail("FxGlitter", (1.0, 0.8, 0.2), (1, 1, 0.6), size=(0.16, 0.28), rate=50,
              texture="Spark"),
    ]


def ball_neon():
    body = (0.12, 0.06, 0.22)
    pink, cyan = (1.0, 0.2, 0.85), (0.2, 1.0, 0.95)
    s = seams(cyan, width=0.05, lit=False)
    s[0]["components"][0]["material"]["color"] = rgba(pink)
    s[1]["components"][0]["material"]["color"] = rgba(pink)
    return [part("Shell", "sphere:24x16", body, (0, 0, 0), 1.0), *s], [
        trail("FxTrail", (1.0, 0.3, 0.9), (0.3, 1.0, 0.95), size=(0.2, 0.3), rate=60),
        effect("FxPulse", duration=0.6, startLifetime=(0.6, 0.6), startSpeed=(0, 0),
               startSize=(0.5, 0.5), startColor=cyan, startColor2=cyan, emissionRate=0,
               bursts=[(0, 1)], shapeRadius=0.0, texture="Ring", sizeOverLifetimeEnd=5.0,
               colorOverLifetimeStart=(1, 1, 1, 1), colorOverLifetimeEnd=(1, 1, 1, 0)),
        sparkles("FxSparks", pink, cyan, texture="Spark"),
    ]


def ball_watermelon():
    rind = (0.1, 0.45, 0.15)
    stripe = (0.45, 0.8, 0.3)
    stripes = [part("Stripe%d" % i, "cylinder:32", stripe, (0, 0, 0), (1.012, 0.05, 1.012),
                    (90, 30 * i, 0)) for i in range(6)]
    return [part("Rind", "sphere:24x16", rind, (0, 0, 0), 1.0), *stripes,
            part("Stalk", "cylinder:6", (0.45, 0.3, 0.12), (0, 0.52, 0), (0.05, 0.04, 0.05))], [
        effect("FxSeeds", duration=1.4, startLifetime=(0.6, 1.0), startSpeed=(2.0, 3.4),
               startSize=(0.09, 0.13), startColor=(0.1, 0.06, 0.05),
               startColor2=(0.2, 0.12, 0.08), gravityModifier=0.9, emissionRate=0,
               bursts=[(0, 22)], colorOverLifetimeStart=(1, 1, 1, 1),
               colorOverLifetimeEnd=(1, 1, 1, 0)),
        effect("FxJuice", duration=1.4, startLifetime=(0.4, 0.8), startSpeed=(1.5, 3.0),
               startSize=(0.22, 0.36), startColor=(1.0, 0.15, 0.3), startColor2=(1.0, 0.4, 0.5),
               gravityModifier=0.7, emissionRate=6, bursts=[(0, 24)], sizeOverLifetimeEnd=0.4,
               colorOverLifetimeStart=(1, 1, 1, 1), colorOverLifetimeEnd=(1, 1, 1, 0.3)),
        trail("FxTrail", (0.5, 0.9, 0.35), (1.0, 0.45, 0.5), size=(0.16, 0.26), rate=35),
    ]


def ball_planet():
    planet = (0.35, 0.45, 1.0)
    band = (0.65, 0.45, 1.0)
    ring = (1.0, 0.75, 0.45)
    bands = []
    for i, y in enumerate((0.14, -0.1, -0.24)):
        w = 2 * (math.sqrt(0.16 - y * y) + 0.006)
        bands.append(part("Band%d" % i, "cylinder:24", band, (0, y, 0), (w, 0.025, w)))
    return [node("Tilt", (0, 0, 0), (0, 0, 22), children=[
        part("Globe", "sphere:24x16", planet, (0, 0, 0), 0.8), *bands,
        part("Ring", "torus:32x6", ring, (0, 0, 0), (0.7, 0.12, 0.7)),
        part("RingInner", "torus:32x6", (1.0, 0.9, 0.7), (0, 0, 0), (0.62, 0.14, 0.62)),
    ]), part("Moon", "sphere:10", (0.9, 0.9, 0.95), (0.3, 0.3, -0.1), 0.12)], [
        sparkles("FxStars", (1.0, 0.95, 0.45), (0.75, 0.6, 1.0)),
        trail("FxComet", (0.5, 0.7, 1.0), (0.9, 0.8, 1.0), size=(0.22, 0.3), rate=50),
        effect("FxStardust", duration=1.0, startLifetime=(0.8, 1.5), startSpeed=(0.2, 0.6),
               startSize=(0.12, 0.22), startColor=(0.8, 0.7, 1.0), startColor2=(1.0, 0.85, 0.4),
               emissionRate=25, shapeRadius=1.1, texture="Spark", **WHITE_FADE),
    ]


def ball_smiley():
    yellow = (1.0, 0.85, 0.1)
    dark = (0.25, 0.12, 0.05)
    parts = [part("Face", "sphere:24x16", yellow, (0, 0, 0), 1.0)]
    for side, sx in (("L", -1), ("R", 1)):
        parts.append(part("Eye" + side, "sphere:10", dark, (sx * 0.17, 0.14, -0.43),
                          (0.13, 0.22, 0.1)))
    # The face looks back along -z, at the camera behind the racer holding it.
    for i in range(9):
        a = math.radians(-64 + 16 * i)
        x, y = 0.27 * math.sin(a), 0.03 - 0.22 * math.cos(a)
        z = math.sqrt(max(0.0, 0.25 - x * x - y * y))
        parts.append(part("Smile%d" % i, "sphere:8", dark, (x, y, -(z - 0.012)), 0.085))
    for side, sx in (("L", -1), ("R", 1)):
        x, y = sx * 0.32, -0.06
        z = math.sqrt(0.25 - x * x - y * y)
        parts.append(part("Blush" + side, "sphere:8", (1.0, 0.45, 0.3), (x, y, -(z - 0.015)),
                          (0.14, 0.08, 0.05)))
    return parts, [
        effect("FxHearts", duration=1.2, startLifetime=(0.8, 1.2), startSpeed=(0.8, 1.8),
               startSize=(0.14, 0.24), startColor=(1.0, 0.3, 0.45), startColor2=(1.0, 0.55, 0.7),
               gravityModifier=-0.1, emissionRate=6, bursts=[(0, 10)], texture="Heart",
               sizeOverLifetimeEnd=0.6, **WHITE_FADE),
        sparkles("FxSparkles", (1.0, 0.85, 0.1), (1.0, 0.5, 0.7)),
        confetti("FxConfetti"),
    ]


def ball_lava():
    rock = (0.26, 0.08, 0.06)
    glow = (1.0, 0.5, 0.05)
    cracks = []
    rng = random.Random(11)
    for i in range(5):
        cracks.append(part("Crack%d" % i, "cylinder:32", glow if i % 2 else (1.0, 0.75, 0.2),
                           (0, 0, 0), (1.012, 0.03, 1.012),
                           (rng.uniform(0, 180), rng.uniform(0, 180), rng.uniform(0, 180)),
                           lit=False))
    return [part("Rock", "sphere:16x10", rock, (0, 0, 0), 1.0), *cracks], [
        effect("FxFlames", duration=1.0, startLifetime=(0.3, 0.55), startSpeed=(0.3, 0.9),
               startSize=(0.28, 0.4), startColor=(1.0, 0.85, 0.2), startColor2=(1.0, 0.5, 0.1),
               gravityModifier=-0.35, emissionRate=70, shapeRadius=0.6,
               sizeOverLifetimeEnd=0.2, colorOverLifetimeStart=(1, 1, 1, 1),
               colorOverLifetimeEnd=(1.0, 0.25, 0.1, 0)),
        effect("FxEmbers", duration=1.0, startLifetime=(0.6, 1.1), startSpeed=(1.0, 2.4),
               startSize=(0.1, 0.18), startColor=(1.0, 0.5, 0.05), startColor2=(1.0, 0.85, 0.3),
               gravityModifier=0.2, emissionRate=15, bursts=[(0, 14)], texture="Spark",
               **WHITE_FADE),
        effect("FxSmoke", duration=1.0, startLifetime=(0.7, 1.2), startSpeed=(0.2, 0.5),
               startSize=(0.25, 0.35), startColor=(0.35, 0.3, 0.3, 0.6),
               startColor2=(0.5, 0.45, 0.45, 0.5), gravityModifier=-0.15, emissionRate=18,
               shapeRadius=0.5, sizeOverLifetimeEnd=2.2, colorOverLifetimeStart=(1, 1, 1, 1),
               colorOverLifetimeEnd=(1, 1, 1, 0)),
    ]


BALLS = [ball_basketball, ball_beach, ball_gold, ball_neon, ball_watermelon, ball_planet,
         ball_smiley, ball_lava]


def ball_prefab(index, build):
    visuals, effects = build()
    return node("Ball_%d" % index, layer=LAYER_BALL, scale=BALL_SCALE,
                children=[node("Visual", (0, 0, 0), children=visuals)] + effects)


# Particle pictures, white where the effect tints them (confetti and coins keep their colours).

def texture(size, shade):
    """shade(u, v) -> (r, g, b, a) with u, v from -1 to 1; 3x3 samples a pixel for soft edges."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(3):
                for sx in range(3):
                    u = ((px + (sx + 0.5) / 3) / size) * 2 - 1
                    v = 1 - ((py + (sy + 0.5) / 3) / size) * 2
                    c = shade(u, v)
                    for i in range(4):
                        acc[i] += c[i] / 9
            row.append(tuple(acc))
        rows.append(row)
    return rows


def star_shade(points, inner, outer, soft=0.0):
    def shade(u, v):
        d = math.hypot(u, v)
        a = math.atan2(u, v)
        sector = 2 * math.pi / points
        f = abs(((a % sector) / sector) - 0.5) * 2  # 1 at a point, 0 between points
        edge = inner + (outer - inner) * f ** 1.5
        alpha = 255 if d <= edge else 0
        if soft:
            alpha = max(alpha, 255 * max(0.0, 1 - d / soft) ** 3 * 0.6)
        return (255, 255, 255, alpha)
    return shade


def bubble_shade(u, v):
    d = math.hypot(u, v)
    if d > 0.95:
        return (255, 255, 255, 0)
    rim = max(0.0, (d - 0.6) / 0.35) ** 2
    shine = 1.0 if math.hypot(u + 0.35, v - 0.35) < 0.18 else 0.0
    return (255, 255, 255, 255 * max(0.18, rim, shine))


def ring_shade(u, v):
    d = math.hypot(u, v)
    return (255, 255, 255, 255 if 0.78 < d < 0.95 else 0)


def heart_shade(u, v):
    x, y = u * 1.25, v * 1.25 + 0.25
    inside = (x * x + y * y - 1) ** 3 - x * x * y * y * y <= 0
    return (255, 255, 255, 255 if inside else 0)


def coin_shade(u, v):
    d = math.hypot(u * 1.0, v)
    if d > 0.95:
        return (0, 0, 0, 0)
    if d > 0.78:
        return (230, 160, 30, 255)
    if abs(u) < 0.12 and abs(v) < 0.45:
        return (255, 235, 140, 255)
    return (255, 205, 60, 255)


CONFETTI_PIECES = [(-0.4, 0.45, 20, (255, 70, 90)), (0.45, 0.3, -35, (60, 170, 255)),
                   (-0.3, -0.4, 60, (255, 215, 40)), (0.4, -0.5, 10, (80, 220, 120))]


def confetti_shade(u, v):
    for x, y, angle, color in CONFETTI_PIECES:
        a = math.radians(angle)
        du, dv = u - x, v - y
        lu = du * math.cos(a) + dv * math.sin(a)
        lv = -du * math.sin(a) + dv * math.cos(a)
        if abs(lu) < 0.3 and abs(lv) < 0.13:
            return color + (255,)
    return (0, 0, 0, 0)


EFFECT_TEXTURES = {
    "Star": (32, star_shade(5, 0.38, 0.95)),
    "Spark": (32, star_shade(4, 0.12, 0.98, soft=0.6)),
    "Bubble": (32, bubble_shade),
    "Ring": (64, ring_shade),
    "Heart": (32, heart_shade),
    "Coin": (32, coin_shade),
    "Confetti": (32, confetti_shade),
}


# ---------------------------------------------------------------------------------------------
# Trampolines: origin on the ground, mat top 0.35 up, about 1.4 across.

MAT_Y = 0.335


def legs_round(count, radius, color, foot=None, height=0.3, phase=0.5):
    out = []
    for i in range(count):
        a = 2 * math.pi * (i + phase) / count
        x, z = radius * math.sin(a), radius * math.cos(a)
        children = []
        out.append(part("Leg%d" % i, "cylinder:8", color, (x, height / 2, z),
                        (0.05, height / 2, 0.05), children=children))
        if foot:
            out.append(part("Foot%d" % i, "sphere:8", foot, (x, 0.02, z), (0.09, 0.04, 0.09)))
    return out


def round_trampoline(pads, mat, legs_color, foot=None, pieces=16, spring=(0.78, 0.8, 0.85),
                     leg_count=6, mat_children=None):
    r_in, r_out = 0.6, 0.72
    mid = (r_in + r_out) / 2
    seg = 2 * math.pi * mid / pieces * 1.06
    frame = node("Frame", (0, 0, 0), children=[
        *ring_of("Pad", pieces, mid, 0.35, (seg, 0.07, r_out - r_in), pads),
        *ring_of("Spring", pieces, 0.56, 0.337, (0.015, 0.015, 0.09), [spring], phase=0.5),
    ])
    mat_node = node("Mat", (0, MAT_Y, 0), children=[
        part("Cloth", "cylinder:24", mat, (0, 0, 0), (1.04, 0.015, 1.04)),
        *(mat_children or []),
    ])
    return [frame, mat_node, *legs_round(leg_count, 0.66, legs_color, foot)]


def square_trampoline(bars, caps, mat, legs_color):
    half = 0.64
    frame = [part("BarN", "box", bars, (0, 0.35, half), (1.36, 0.07, 0.12)),
             part("BarS", "box", bars, (0, 0.35, -half), (1.36, 0.07, 0.12)),
             part("BarE", "box", bars, (half, 0.35, 0), (0.12, 0.07, 1.16)),
             part("BarW", "box", bars, (-half, 0.35, 0), (0.12, 0.07, 1.16))]
    legs, corners = [], []
    for i, (sx, sz) in enumerate(((1, 1), (1, -1), (-1, -1), (-1, 1))):
        corners.append(part("Cap%d" % i, "sphere:10", caps, (sx * half, 0.37, sz * half), 0.16))
        legs.append(part("Leg%d" % i, "box", legs_color, (sx * half, 0.16, sz * half),
                         (0.07, 0.32, 0.07)))
        legs.append(part("Foot%d" % i, "box", caps, (sx * half, 0.015, sz * half),
                         (0.14, 0.03, 0.14)))
    springs = []
    for side in range(4):
        for j in range(5):
            o = -0.4 + 0.2 * j
            a = side * 90
            x, z = (o, 0.54) if side % 2 == 0 else (0.54, o)
            if side >= 2:
                x, z = -x, -z
            springs.append(part("Spring%d" % (side * 5 + j), "box", (0.8, 0.82, 0.88),
                                (x, 0.337, z), (0.015, 0.015, 0.09), (0, a, 0)))
    frame_node = node("Frame", (0, 0, 0), children=frame + corners + springs)
    mat_node = node("Mat", (0, MAT_Y, 0), children=[
        part("Cloth", "box", mat, (0, 0, 0), (1.0, 0.03, 1.0)),
        part("Cross", "box", (1, 1, 1), (0, 0.002, 0), (0.3, 0.03, 0.05)),
        part("Cross2", "box", (1, 1, 1), (0, 0.002, 0), (0.05, 0.03, 0.3)),
    ])
    return [frame_node, mat_node, *legs]


def mat_star(color):
    return [part("Mark%d" % i, "box", color, (0, 0.008, 0), (0.34, 0.02, 0.07), (0, 36 * i, 0))
            for i in range(5)]


def mat_target(outer, inner):
    return [part("Ring", "cylinder:24", outer, (0, 0.003, 0), (0.6, 0.016, 0.6)),
            part("Spot", "cylinder:24", inner, (0, 0.006, 0), (0.3, 0.016, 0.3))]


def trampoline_0():
    return round_trampoline([(0.95, 0.22, 0.25), (1.0, 0.82, 0.15)], (0.12, 0.12, 0.16),
                            (0.35, 0.35, 0.42), mat_children=mat_target((0.2, 0.2, 0.28),
                                                                        (1.0, 0.82, 0.15)))


def trampoline_1():
    return round_trampoline([(0.15, 0.5, 1.0), (1, 1, 1)], (0.12, 0.3, 0.7),
                            (0.85, 0.88, 0.95), foot=(0.15, 0.5, 1.0), leg_count=4,
                            mat_children=mat_star((1, 1, 1)))


def trampoline_2():
    return square_trampoline((0.2, 0.75, 0.35), (1.0, 0.8, 0.15), (0.1, 0.18, 0.14),
                             (0.25, 0.3, 0.3))


def trampoline_3():
    return round_trampoline([(0.7, 0.3, 1.0), (1.0, 0.45, 0.75)], (0.22, 0.1, 0.32),
                            (1.0, 0.75, 0.9), pieces=8, foot=(0.7, 0.3, 1.0),
                            mat_children=mat_target((1.0, 0.45, 0.75), (0.7, 0.3, 1.0)))


TRAMPOLINES = [trampoline_0, trampoline_1, trampoline_2, trampoline_3]
# A softer mat (0, 1, 3) dips deeper; the square frame's mat is stiffer.
TRAMPOLINE_DIP = [0.13, 0.15, 0.1, 0.14]


def clip_trampoline_bounce(dip):
    """The mat sinks under the landing racer, springs back past its rest and settles."""
    L = 0.4
    y = MAT_Y
    rest = {("Mat", "localPosition.y"): y, ("Mat", "localScale.x"): 1.0,
            ("Mat", "localScale.z"): 1.0, ("Mat", "localScale.y"): 1.0}
    wobble = [(0, 1), (0.07, 0.93), (0.16, 1.05), (0.25, 0.98), (0.33, 1.01), (L, 1)]
    return clip(L, ONCE, {
        ("Mat", "localPosition.y"): [(0, y), (0.07, y - dip), (0.16, y + dip * 0.25),
                                     (0.25, y - dip * 0.1), (0.33, y + 0.01), (L, y)],
        ("Mat", "localScale.x"): wobble,
        ("Mat", "localScale.z"): [(t, 2 - v) if 0.1 < t < L else (t, v) for t, v in wobble],
        ("Mat", "localScale.y"): [(0, 1), (0.07, 1.6), (0.16, 1), (L, 1)],
    }, rest)


def trampoline_prefab(index, build):
    return node("Trampoline_%d" % index, components=[
        {"component": "Trampoline", "animator": {"ref": ""}},
        {"component": "Animation", "clip": "Anims/Trampolines/Bounce_%d" % index,
         "playAutomatically": False},
    ], children=build())


# ---------------------------------------------------------------------------------------------
# The racer label: a world-space canvas over the racer, a dark pill with a flag and a name.

LABEL_HEIGHT = 2.0      # above the racer's feet
LABEL_SCALE = 0.0038    # metres per canvas unit: 270 x 80 units is 1.03 m x 0.3 m
LABEL_SIZE = (270, 80)


def rect(anchor_min, anchor_max, size, position=(0, 0), pivot=(0.5, 0.5)):
    return {"anchorMin": {"x": anchor_min[0], "y": anchor_min[1]},
            "anchorMax": {"x": anchor_max[0], "y": anchor_max[1]},
            "pivot": {"x": pivot[0], "y": pivot[1]},
            "size": {"x": size[0], "y": size[1]},
            "position": {"x": position[0], "y": position[1], "z": 0}}


def ui(name, rect_, components=None, children=None, position=None, scale=None):
    n = {"name": name, "rect": rect_}
    if position is not None:
        n["position"] = vec(*position)
    if scale is not None:
        n["scale"] = vec(scale, scale, scale)
    if components:
        n["components"] = components
    if children:
        n["children"] = children
    return n


def racer_label():
    """The name sits centred in the pill, so the player's own label (which has no flag) stays
    balanced; an opponent's flag hangs just left of the pill."""
    w, h = LABEL_SIZE
    flag_w, flag_h = 66, 44
    return ui("RacerLabel", rect((0.5, 0.5), (0.5, 0.5), (w, h)),
              position=(0, LABEL_HEIGHT, 0), scale=LABEL_SCALE, components=[
        {"component": "Canvas", "renderMode": 2},
        {"component": "Hud", "flagImage": {"ref": "Flag"}, "nameLabel": {"ref": "Backing/Name"}},
    ], children=[
        ui("Backing", rect((0, 0), (1, 1), (0, 0)), components=[
            {"component": "Image", "sprite": "Sprites/UI/panel_rounded", "type": 1,
             "pixelsPerUnitMultiplier": 0.95, "raycastTarget": False,
             "color": rgba((0.1, 0.07, 0.22, 0.78))},
        ], children=[
            ui("Name", rect((0, 0), (1, 1), (-32, -8), (0, 2)),
               components=[{"component": "Text", "text": "Player", "font": "Fonts/Main",
                            "fontSize": 46, "alignment": 4, "horizontalOverflow": 0,
                            "verticalOverflow": 1, "resizeTextForBestFit": True,
                            "resizeTextMinSize": 24, "resizeTextMaxSize": 46,
                            "raycastTarget": False, "color": rgba((1, 1, 1))}]),
        ]),
        ui("Flag", rect((0, 0.5), (0, 0.5), (flag_w, flag_h), (-8, 0), (1, 0.5)),
           components=[{"component": "Image", "sprite": "Game/Flags/Flag_0",
                        "raycastTarget": False, "color": rgba((1, 1, 1))}]),
    ])


# ---------------------------------------------------------------------------------------------


def clear(folder, ending):
    """Removes earlier output so a renamed or dropped entry leaves no stale file behind."""
    if not os.path.isdir(folder):
        return
    for name in os.listdir(folder):
        if name.endswith(ending):
            os.remove(os.path.join(folder, name))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "..", "resources")
    root = os.path.normpath(root)
    for folder, ending in (("Game/Players", ".prefab"), ("Game/Balls", ".prefab"),
                           ("Game/Trampolines", ".prefab"), ("Anims/Characters", ".anim"),
                           ("Anims/Trampolines", ".anim")):
        clear(os.path.join(root, folder), ending)

    for name, build, *_ in CHARACTER_CLIPS:
        write_json(root, CLIPS_DIR + name + ".anim", build())
    for i, build in enumerate(CHARACTERS):
        write_json(root, "Game/Players/Player_%d.prefab" % i, player_prefab(i, build))

    for i, build in enumerate(BALLS):
        write_json(root, "Game/Balls/Ball_%d.prefab" % i, ball_prefab(i, build))
    os.makedirs(os.path.join(root, EFFECTS_DIR), exist_ok=True)
    for name, (size, shade) in EFFECT_TEXTURES.items():
        path = os.path.join(root, EFFECTS_DIR + name + ".png")
        write_png(path, size, size, texture(size, shade))
        print(path)

    for i, build in enumerate(TRAMPOLINES):
        write_json(root, "Anims/Trampolines/Bounce_%d.anim" % i,
                   clip_trampoline_bounce(TRAMPOLINE_DIP[i]))
        write_json(root, "Game/Trampolines/Trampoline_%d.prefab" % i, trampoline_prefab(i, build))

    write_json(root, "Game/Hud/RacerLabel.prefab", racer_label())


if __name__ == "__main__":
    main()
