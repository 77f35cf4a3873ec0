#!/usr/bin/env python3
"""Writes the widget gallery's frame and its demos of the spline kit and the on-screen controls.

The frame (resources/Widgets/GalleryFrame.prefab) is an overlay canvas above the game's own (the
banner too) for a 540x960 portrait screen: a dark backdrop that takes the taps, a title and a scrolling two-column grid of 240x200
cells into which the game lays every prefab under resources/Gallery/. Each demo here is one such
cell with its own label; the controls are worked by a scripted finger (GalleryFinger) that stands
back while a person presses, and show their input record's values live.
Run from the repository root: tools/content/gallery/make_gallery.py; it rewrites
resources/Widgets/GalleryFrame.prefab, resources/Gallery/Splines/*.prefab and
resources/Gallery/Input/*.prefab.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "widgets"))
from splines_kit import marker, mover, path_length, rect_at, spline
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screens"))
from blocks import full, rect, rgba  # noqa: E402

RESOURCES = "resources"
FONT = "Fonts/Main"
PANEL = "Sprites/UI/panel_rounded"
CIRCLE = "Sprites/UI/circle"

WHITE = (1.0, 1.0, 1.0)
CELL = (0.17, 0.14, 0.34)
DARK = (0.06, 0.05, 0.14)
SOFT = (0.75, 0.72, 0.9)
YELLOW = (1.0, 0.82, 0.2)
BLUE = (0.25, 0.6, 0.98)
PINK = (0.93, 0.3, 0.62)
GREEN = (0.28, 0.78, 0.4)


def at(size, position=(0, 0), anchor=(0.5, 0.5)):
    return rect(anchor, anchor, size, position)


def image(colour=WHITE, alpha=1.0, sprite=None, sliced=False, raycast=False):
    c = {"component": "Image"}
    if sprite:
        c["sprite"] = sprite
    if sliced:
        c["type"] = 1
    c["color"] = rgba(colour, alpha)
    c["raycastTarget"] = raycast
    return c


def text(value, size, colour=WHITE, alpha=1.0):
    # Tester-facing captions: plain texts, not keyed into the language tables.
    return {"component": "Text", "text": value, "font": FONT, "fontSize": size, "alignment": 4,
            "color": rgba(colour, alpha), "raycastTarget": False}


def node(name, rect_, components=(), children=()):
    n = {"name": name, "rect": rect_}
    if components:
        n["components"] = list(components)
    if children:
        n["children"] = list(children)
    return n


def demo(name, caption, children, components=()):
    """One gallery cell: a panel with its label on top."""
    return node(name, at((240, 200)),
                [image(CELL, 1.0, PANEL, sliced=True)] + list(components),
                [node("Label", at((224, 30), (0, -20), (0.5, 1)), [text(caption, 18)])]
                + list(children))


def readout(record, position=(0, 16)):
    """A live line of an input record's values at the bottom of a cell."""
    return node("Value", at((224, 24), position, (0.5, 0)), [text("-", 15, SOFT)])


def readout_component(record):
    return {"component": "Corvix.InputReadout", "target": {"ref": "Value"}, "record": record}


def dot(colour, size, alpha=1.0):
    return node("Dot", at((size, size)), [image(colour, alpha, CIRCLE)])


# ---------------------------------------------------------------------------------------------
# The frame


def frame():
    return {
        "name": "Gallery", "rect": rect((0, 0), (0, 0), (0, 0)),
        "components": [
            {"component": "Canvas", "renderMode": 0, "sortingOrder": 31000},
            {"component": "CanvasScaler", "uiScaleMode": 1,
             "referenceResolution": {"x": 540, "y": 960}, "matchWidthOrHeight": 0},
            {"component": "GraphicRaycaster"},
            {"component": "Corvix.Gallery", "content": {"ref": "Scroll/Viewport/Content"}}],
        "children": [
            node("Backdrop", full(), [image(DARK, 1.0, raycast=True)]),
            node("Title", at((520, 44), (0, -30), (0.5, 1)), [text("Widget gallery", 32)]),
            node("Hint", at((520, 24), (0, -66), (0.5, 1)),
                 [text("Back key (Esc) returns to the game", 16, SOFT)]),
            node("Scroll", rect((0, 0), (1, 1), (0, -96), (0, -48)),
                 [image(DARK, 0.0, raycast=True),
                  {"component": "ScrollRect", "content": {"ref": "Scroll/Viewport/Content"},
                   "viewport": {"ref": "Scroll/Viewport"}, "horizontal": False,
                   "vertical": True, "movementType": 2}],
                 [node("Viewport", full(), [{"component": "RectMask2D"}], [
                     node("Content", rect((0, 1), (1, 1), (0, 0), (0, 0), (0.5, 1)),
                          [{"component": "GridLayoutGroup",
                            "padding": {"left": 20, "right": 20, "top": 10, "bottom": 20},
                            "childAlignment": 1,
                            "cellSize": {"x": 240, "y": 200}, "spacing": {"x": 20, "y": 20},
                            "constraint": 1, "constraintCount": 2},
                           {"component": "ContentSizeFitter", "verticalFit": 2}])])]),
        ]}


# ---------------------------------------------------------------------------------------------
# Spline demos

WAVE = [(-90, -40, 70), (-30, 40, 0), (30, -40, 0), (90, 40, 70)]


def path_mover():
    """A wavy path drawn by markers spread along it, an arrow turned along it and a coin."""
    length = path_length(WAVE)
    markers = [marker("Mark%d" % i, "Path", length * i / 13, [dot(SOFT, 7, 0.6)])
               for i in range(14)]
    arrow = mover("Arrow", "Path", 70, [
        node("Icon", at((26, 26)), [image(YELLOW, 1.0, "Sprites/UI/play_icon")])])
    arrow["children"][0]["children"][0]["rotation"] = {"x": 0, "y": 0, "z": 90}
    coin = mover("Coin", "Path", 115, [
        node("Icon", at((24, 24)), [image(WHITE, 1.0, "Sprites/UI/coin_icon")])], turn=False)
    return demo("PathMover", "Spline and movers", [
        spline("Path", at((200, 120), (-0, -12)), WAVE, markers + [arrow, coin])])


def bezier_line():
    """A Bezier line in a model stage, its end directions swinging round."""
    line = {"name": "Line",
            "components": [
                {"component": "LineRenderer", "positions": [{"x": 0, "y": 0, "z": 0}] * 24,
                 "startWidth": 0.09, "endWidth": 0.09, "startColor": rgba(YELLOW),
                 "endColor": rgba(PINK), "useWorldSpace": False},
                {"component": "Corvix.BezierLine", "liner": {"ref": "Stage/Line"},
                 "startPoint": {"x": -1.6, "y": -0.5, "z": 0},
                 "startDirection": {"x": 0, "y": 1.2, "z": 0},
                 "endPoint": {"x": 1.6, "y": 0.5, "z": 0},
                 "endDirection": {"x": 0, "y": -1.2, "z": 0}},
                {"component": "Corvix.BezierLineSwing", "line": {"ref": "Stage/Line"},
                 "length": 1.4, "period": 3.0}]}
    return demo("BezierLine", "Bezier line", [
        node("Stage", at((220, 150), (0, -12)),
             [{"component": "UiModelStage", "fieldOfView": 30, "distance": 6}], [line])])


# ---------------------------------------------------------------------------------------------
# Input demos


def joystick():
    return demo("Joystick", "Joystick", [
        node("Pad", at((150, 130), (0, -4)),
             [image(WHITE, 0.0, raycast=True),
              {"component": "Corvix.InputScreenJoystick",
               "JoystickBase": {"ref": "Pad/Base"}, "Stick": {"ref": "Pad/Stick"},
               "MovementRange": 36, "MoveBase": False, "SnapsToFinger": False}],
             [node("Base", at((96, 96)), [image(DARK, 0.85, CIRCLE)]),
              node("Stick", at((46, 46)), [image(BLUE, 1.0, CIRCLE)])]),
        readout("JoystickLeft")],
        [{"component": "Corvix.GalleryFinger", "control": {"ref": "Pad"}, "path": 0,
          "radius": 50, "period": 3.0, "rest": 0.6}, readout_component(0)])


def steering_wheel():
    return demo("SteeringWheel", "Steering wheel", [
        node("Wheel", at((130, 130), (0, -4)),
             [image(WHITE, 0.0, raycast=True),
              {"component": "Corvix.InputScreenSteering",
               "steeringTransform": {"ref": "Wheel/Picture"}, "steeringSpeed": 90,
               "maxSteeringAngle": 70}],
             [node("Picture", at((110, 110)), [image(SOFT, 1.0, "Sprites/UI/ring")], [
                 node("Spoke", at((12, 44), (0, 30)), [image(PINK, 1.0, CIRCLE)])])]),
        readout("Steering")],
        [{"component": "Corvix.GalleryFinger", "control": {"ref": "Wheel"}, "path": 1,
          "radius": 50, "period": 2.4, "rest": 0.6}, readout_component(2)])


def screen_button():
    face = lambda name, colour, caption_colour: node(
        name, full(), [image(colour, 1.0, "Sprites/UI/button_rounded", sliced=True)],
        [node("Caption", full(), [text("FIRE", 24, caption_colour)])])
    return demo("ScreenButton", "Screen button", [
        node("Button", at((130, 70), (0, -6)), [image(WHITE, 0.0, raycast=True),
                                                  {"component": "Corvix.InputScreenButton",
                                                   "type": 1,
                                                   "normalImage": {"ref": "Button/Normal"},
                                                   "pressImage": {"ref": "Button/Pressed"},
                                                   "disabledImage": {"ref": "Button/Disabled"}}],
             [face("Normal", GREEN, WHITE), face("Disabled", SOFT, DARK),
              face("Pressed", YELLOW, DARK)]),
        readout("Fire")],
        [{"component": "Corvix.GalleryFinger", "control": {"ref": "Button"}, "path": 2,
          "period": 0.9, "rest": 0.7}, readout_component(4)])


def write(path, prefab):
    full_path = os.path.join(RESOURCES, path)
    os.makedirs(os.path.dirname(full_path), exist_ok=True)
    with open(full_path, "w") as out:
        json.dump(prefab, out, indent=2)
        out.write("\n")


def main():
    write("Widgets/GalleryFrame.prefab", frame())
    write("Gallery/Splines/PathMover.prefab", path_mover())
    write("Gallery/Splines/BezierLine.prefab", bezier_line())
    write("Gallery/Input/Joystick.prefab", joystick())
    write("Gallery/Input/SteeringWheel.prefab", steering_wheel())
    write("Gallery/Input/ScreenButton.prefab", screen_button())


if __name__ == "__main__":
    main()
