#!/usr/bin/env python3
"""Writes the gallery's demonstrations of the motion widgets and the interactive controls: one
small template per widget family under resources/Gallery/Motion and resources/Gallery/Controls,
each a 240x200 tile showing its widget at work over a short label. The gallery scene lays out
every template it finds under "Gallery/".

The labels name framework widgets for developers; they are plain texts, not game captions.
It also writes resources/Widgets/GallerySparkle.prefab, the part the instantiator copies.
Run from the repository root: tools/content/gallery/widgets.py
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screens"))

import motion  # noqa: E402
from blocks import (BLUE, CENTRE, DARK, FONT, GREEN, ORANGE, PINK, PURPLE, WHITE,  # noqa: E402
                    YELLOW, at, full, image, rect, rgba)

OUT = os.path.join("resources", "Gallery")
TILE = (240, 200)
STAGE = (0, 18)  # the demonstration's centre, above the label


def plain_text(value, size, colour=WHITE):
    """Shrinks to fit the tile down to 12."""
    return {"component": "Text", "text": value, "font": FONT, "fontSize": size, "alignment": 4,
            "resizeTextForBestFit": True, "resizeTextMinSize": 12, "resizeTextMaxSize": size,
            "color": rgba(colour), "raycastTarget": False}


def n(name, rect_, components=(), children=(), tag=None):
    out = {"name": name, "rect": rect_}
    if tag:
        out["tag"] = tag
    if components:
        out["components"] = list(components)
    if children:
        out["children"] = list(children)
    return out


def tile(name, caption, children, components=()):
    """The tile: a dark card, the demonstration, the label along the bottom."""
    return n(name, at(CENTRE, TILE), [image(DARK, 0.85, sprite="Sprites/UI/panel_rounded",
                                            sliced=True)] + list(components),
             list(children) + [n("Label", rect((0, 0), (1, 0), (-16, 40), (0, 24)),
                                 [plain_text(caption, 22)])])


def sprite(name, path, size, colour=WHITE, position=STAGE, components=(), alpha=1.0):
    return n(name, at(CENTRE, size, position),
             [image(colour, alpha, sprite=path, preserve=True)] + list(components))


def calls(*entries):
    return motion.timer(list(entries), 0.5, 1.0)


# ---------------------------------------------------------------------------------------------
# Motion


def auto_move():
    move = {"component": "Corvix.AutoMoveAlways", "rangeX": motion.wave(2.0, 60),
            "rangeY": motion.flat(), "rangeZ": motion.flat()}
    return tile("AutoMove", "AutoMoveAlways",
                [sprite("Ball", "Sprites/UI/ball_icon", (70, 70), components=[move])])


def auto_rotate():
    return tile("AutoRotate", "AutoRotateAlways", [
        sprite("Rays", "Sprites/UI/rays", (150, 150), YELLOW, alpha=0.7,
               components=[motion.spin(-45)]),
        sprite("Star", "Sprites/UI/star_icon", (70, 70))])


def auto_scale():
    return tile("AutoScale", "AutoScaleAlways", [
        sprite("Gem", "Sprites/UI/gem_icon", (90, 90), components=[motion.breathe(1.2, 0.3)])])


def ui_auto_move():
    return tile("UiAutoMove", "UiAutoMove", [
        sprite("Coin", "Sprites/UI/coin_icon", (64, 64), components=[motion.bob(1.4, 35)])])


def broadcast():
    """Three turners, two tagged; a timer makes the broadcaster stop and start the tagged."""
    turners = [sprite("Turner%d" % (i + 1), "Sprites/UI/gear_icon", (54, 54), colour,
                      (-70 + 70 * i, 18), [dict(motion.spin(120))])
               for i, colour in enumerate((ORANGE, WHITE, ORANGE))]
    turners[0]["tag"] = turners[2]["tag"] = "GalleryTagged"
    caster = {"component": "Corvix.AutoRotateBroadcaster", "targetTag": "GalleryTagged"}
    timers = [motion.timer([("", "StopAll", 0)], 1.0, 2.0),
              motion.timer([("", "PlayAll", 0)], 2.0, 2.0)]
    return tile("Broadcast", "Broadcaster (by tag)", turners, [caster] + timers)


def colour_animation():
    return tile("ColorAnimation", "UiColorAnimation", [
        n("Swatch", at(CENTRE, (150, 90), STAGE),
          [image(WHITE, sprite="Sprites/UI/button_rounded", sliced=True),
           motion.colour_cycle([PINK, YELLOW, GREEN, BLUE, PINK], 0.5)])])


def colour_set():
    """A timer switches the swatch between the two colours of its list."""
    swatch = n("Swatch", at(CENTRE, (150, 90), STAGE),
               [image(WHITE, sprite="Sprites/UI/button_rounded", sliced=True),
                {"component": "Corvix.UiColorSet", "list": [rgba(PURPLE), rgba(ORANGE)]},
                motion.timer([("Swatch", "Set", 1)], 0.5, 1.0),
                motion.timer([("Swatch", "Set", 0)], 1.0, 1.0)])
    return tile("ColorSet", "UiColorSet", [swatch])


def shaker():
    box = sprite("Chest", "Sprites/UI/chest_body", (120, 80),
                 components=[motion.shaker(move=(10, 6, 0), turn=(0, 0, 10), speed=10)])
    return tile("Shaker", "Shaker", [box], [motion.timer([("Chest", "Shake", 1.4)], 0.3, 2.0)])


def ui_shaker():
    panel = n("Panel", at(CENTRE, (150, 80), STAGE),
              [image(GREEN, sprite="Sprites/UI/button_rounded", sliced=True),
               motion.ui_shaker((40, 24), perlin=True, speed=6)])
    return tile("UiShaker", "UiShaker (Perlin)", [panel],
                [motion.timer([("Panel", "Shake", 1.5)], 0.3, 2.0)])


def transformer():
    mover = sprite("Key", "Sprites/UI/key_icon", (60, 60), position=(-60, 18), components=[
        {"component": "Corvix.SimpleTransformer",
         "targetLocalPosition": {"x": 60, "y": 18, "z": 0},
         "targetLocalRotation": {"x": 0, "y": 0, "z": -90},
         "targetLocalScale": {"x": 1.3, "y": 1.3, "z": 1},
         "playCurve": motion.keys([(0, 0), (0.8, 1)], motion.CLAMP),
         "returnCurve": motion.keys([(0, 0), (0.8, 1)], motion.CLAMP)}])
    timers = [motion.timer([("Key", "Play", 0)], 0.3, 2.0),
              motion.timer([("Key", "Return", 0)], 1.3, 2.0)]
    return tile("Transformer", "SimpleTransformer", [mover], timers)


def event_timer():
    """A bell that a timer rings every second (a short shake and a flash)."""
    bell = sprite("Bell", "Sprites/UI/gift_icon", (80, 80), components=[
        motion.shaker(turn=(0, 0, 16), speed=14),
        {"component": "Corvix.UiColorSet", "list": [rgba(WHITE), rgba(YELLOW)]}])
    return tile("EventTimer", "EventTimer", [bell], [
        motion.timer([("Bell", "Shake", 0.4), ("Bell", "Set", 1)], 0.5, 1.0),
        motion.timer([("Bell", "Set", 0)], 0.9, 1.0)])


PART = "Widgets/GallerySparkle"


def sparkle_part():
    """What the instantiator copies: a sparkle that turns."""
    return n("Sparkle", at(CENTRE, (64, 64)), [
        image(YELLOW, sprite="Sprites/UI/sparkle", preserve=True), motion.spin(90)])


def instantiator():
    """Half a second in, a turning sparkle is made at the spawner's mark, once."""
    mark = n("Spawner", at(CENTRE, (70, 70), (0, 18)), [
        image(WHITE, 0.25, sprite="Sprites/UI/ring"),
        {"component": "Corvix.Instantiator", "prefab": PART, "parent": {"ref": "Copies"}},
        motion.timer([("Spawner", "InstantiateObject", 0)], 0.5, 1.0, repeat=False)])
    return tile("Instantiator", "Instantiator", [n("Copies", full()), mark])


# ---------------------------------------------------------------------------------------------
# Controls


def juicy_button():
    button = n("Button", at(CENTRE, (170, 80), STAGE), [
        image(GREEN, sprite="Sprites/UI/button_rounded", sliced=True, raycast=True),
        {"component": "Button"}, motion.juicy(), motion.fade_group()], [
        n("Gleam", full((-10, -10)), [image(WHITE, 0.0, sprite="Sprites/UI/button_rounded",
                                            sliced=True), motion.pulse(WHITE, 0.0, 0.35, 1.4)]),
        n("Caption", full(), [plain_text("PLAY", 34), motion.breathe(1.2, 0.08)])])
    return tile("UiJuicyButton", "UiJuicyButton", [button])


def dragable():
    """A knob on a track: snapped to steps of 40, kept on the track; a pointer sweeping along
    the track invites the drag."""
    knob = n("Knob", at(CENTRE, (56, 56)), [
        image(ORANGE, sprite="Sprites/UI/circle", raycast=True),
        {"component": "Corvix.UIDragable",
         "snap": {"activated": True, "threshold": {"x": 40, "y": 40}},
         "bound": {"activated": True, "min": {"x": -80, "y": 0}, "max": {"x": 80, "y": 0}}},
        {"component": "Corvix.UIDragableMover"}])
    track = n("Track", at(CENTRE, (200, 56), STAGE), [], [
        n("Bar", at(CENTRE, (190, 12)), [image(WHITE, 0.5, sprite="Sprites/UI/bar_rounded",
                                              sliced=True)]),
        knob,
        n("Hint", at(CENTRE, (30, 30), (0, -34)),
          [image(WHITE, 0.8, sprite="Sprites/UI/play_icon", preserve=True),
           {"component": "Corvix.UiAutoMove", "rangeX": motion.wave(2.4, 70),
            "rangeY": motion.flat(), "rangeZ": motion.flat()}])])
    return tile("UIDragable", "UIDragable (snap 40)", [track])


def scroll_optimizer():
    """A list scrolling up and down by itself in a clipped viewport; entries outside it switch
    their contents off."""
    entries = []
    for i in range(8):
        colour = (PINK, YELLOW, GREEN, BLUE)[i % 4]
        entries.append(n("Entry%d" % (i + 1), rect((0.5, 1), (0.5, 1), (180, 36),
                                                   (0, -4 - 40 * i), (0.5, 1)), [], [
            n("Face", full(), [image(colour, sprite="Sprites/UI/bar_rounded", sliced=True)], [
                n("Text", full(), [plain_text("entry %d" % (i + 1), 20, DARK)])])]))
    content = n("Content", rect((0.5, 1), (0.5, 1), (180, 330), (0, 0), (0.5, 1)), [
        {"component": "Corvix.UIScrollOptimizer"},
        {"component": "Corvix.UiAutoMove", "rangeX": motion.flat(),
         "rangeY": motion.wave(6.0, 90, 90), "rangeZ": motion.flat()}], entries)
    viewport = n("Viewport", at(CENTRE, (190, 130), (0, 24)),
                 [image(WHITE, 0.1), {"component": "RectMask2D"}], [content])
    return tile("UIScrollOptimizer", "UIScrollOptimizer", [viewport])


TEMPLATES = {
    "Motion/AutoMove": auto_move, "Motion/AutoRotate": auto_rotate,
    "Motion/AutoScale": auto_scale, "Motion/UiAutoMove": ui_auto_move,
    "Motion/Broadcast": broadcast, "Motion/ColorAnimation": colour_animation,
    "Motion/ColorSet": colour_set, "Motion/Shaker": shaker, "Motion/UiShaker": ui_shaker,
    "Motion/Transformer": transformer, "Motion/EventTimer": event_timer,
    "Motion/Instantiator": instantiator,
    "Controls/UiJuicyButton": juicy_button, "Controls/UIDragable": dragable,
    "Controls/UIScrollOptimizer": scroll_optimizer,
}


def check_refs(root):
    """Every {"ref": path} names a node of its template."""
    names = set()

    def walk(node, prefix):
        names.add(prefix)
        for child in node.get("children", []):
            walk(child, (prefix + "/" if prefix else "") + child["name"])
    walk(root, "")
    errors = []

    def refs(value):
        if isinstance(value, dict):
            if "ref" in value and value["ref"] not in names:
                errors.append("%s: no node \"%s\"" % (root["name"], value["ref"]))
            for v in value.values():
                refs(v)
        elif isinstance(value, list):
            for v in value:
                refs(v)
    refs(root)
    return errors


def main():
    errors = []
    for path, make in TEMPLATES.items():
        root = make()
        errors += check_refs(root)
        if root["rect"]["size"] != {"x": TILE[0], "y": TILE[1]}:
            errors.append("%s: a tile is %dx%d" % (path, TILE[0], TILE[1]))
        file = os.path.join(OUT, path + ".prefab")
        os.makedirs(os.path.dirname(file), exist_ok=True)
        with open(file, "w") as f:
            json.dump(root, f, indent=1)
            f.write("\n")
    # The part lives outside "Gallery/", where the gallery would show it as a tile of its own.
    with open(os.path.join("resources", PART + ".prefab"), "w") as f:
        json.dump(sparkle_part(), f, indent=1)
        f.write("\n")
    if errors:
        sys.exit("\n".join(errors))


if __name__ == "__main__":
    main()
