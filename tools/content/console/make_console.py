#!/usr/bin/env python3
"""Writes the testers' console template, resources/Corvix/Console.prefab.

Its own overlay canvas draws over every other (the highest sorting order). A dark, translucent
panel over the top two thirds of a portrait phone holds the build and device line, the frame rate,
the memory figures, the scrolling log and, along its bottom edge, the command field with the run,
clear and save-log buttons; the game stays visible and playable below it. A small tab under the
panel's right end folds it away (and back), so the game's own top controls can be reached. The log's lines are
drawn with a monospace font at a size a tester can read on a 540x960 screen. Its texts are for
testers and are not translated. The scroll content's first child is the line template the console
measures and copies.

Before writing, every {"ref": ...} is checked to name a node under the template's root carrying
the component the field needs; a broken one stops the run.
Run from the repository root: tools/content/console/make_console.py
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screens"))
from blocks import full, rect, rgba  # noqa: E402

OUT = os.path.join("resources", "Corvix", "Console.prefab")
MONO = "Fonts/Mono"
BOLD = "Fonts/Main"

WHITE = (1.0, 1.0, 1.0)
GREY = (0.72, 0.74, 0.8)
GREEN = (0.0, 1.0, 0.0)
RUN = (0.2, 0.62, 0.32)
CLEAR = (0.42, 0.42, 0.5)
SAVE = (0.25, 0.45, 0.8)

# The canvas is the game's portrait reference, 1080x1920 units (a 540x960 screen at half scale).
PANEL_HEIGHT = 1160
HEADER = 232
BAR = 132


def ref(path, needs):
    return {"ref": path, "_needs": needs}


def node(name, rect_, components=(), children=()):
    n = {"name": name, "rect": rect_}
    if components:
        n["components"] = list(components)
    if children:
        n["children"] = list(children)
    return n


def image(colour, alpha=1.0, raycast=False):
    return {"component": "Image", "color": rgba(colour, alpha), "raycastTarget": raycast}


def text(value, size, colour=WHITE, alignment=0, font=MONO, alpha=1.0, overflow=False):
    c = {"component": "Text", "text": value, "font": font, "fontSize": size,
         "alignment": alignment, "color": rgba(colour, alpha), "raycastTarget": False}
    if overflow:
        c["horizontalOverflow"] = 1
    return c


def button(name, x, width, colour, caption):
    return node(name, rect((0, 0), (0, 0), (width, 100), (x, 16), pivot=(0, 0)),
                [image(colour, 0.95, raycast=True), {"component": "Button"}],
                [node("Label", full((12, 0)), [text(caption, 30, WHITE, 4, BOLD)])])


def console():
    header = [
        node("Info", rect((0, 1), (0, 1), (760, 84), (24, -14), pivot=(0, 1)),
             [text("Ver:\nId:", 28, WHITE)]),
        node("Fps", rect((1, 1), (1, 1), (220, 84), (-24, -14), pivot=(1, 1)),
             [text("FPS:\n", 32, GREEN, 2)]),
        node("System", rect((0, 1), (1, 1), (-48, 120), (0, -104), pivot=(0.5, 1)),
             [text("GPU Memory:", 24, GREY)]),
    ]
    line = node("Line", rect((0, 1), (1, 1), (-24, 40), (0, 0), pivot=(0.5, 1)),
                [text("", 28, WHITE)])
    content = node("Content", rect((0, 1), (1, 1), (0, 10), (0, 0), pivot=(0.5, 1)), [], [line])
    viewport = node("Viewport", full(), [{"component": "RectMask2D"}], [content])
    scroll = node("Scroll", rect((0, 0), (1, 1), (-32, -(HEADER + BAR)),
                                 (0, (BAR - HEADER) / 2)),
                  [image((0.0, 0.0, 0.0), 0.35, raycast=True),
                   {"component": "ScrollRect",
                    "content": ref("Panel/Scroll/Viewport/Content", "RectTransform"),
                    "viewport": ref("Panel/Scroll/Viewport", "RectTransform"),
                    "horizontal": False, "vertical": True, "movementType": 2,
                    "inertia": True, "scrollSensitivity": 40}],
                  [viewport])
    field = node("Input", rect((0, 0), (0, 0), (500, 100), (16, 16), pivot=(0, 0)),
                 [image(WHITE, 0.14, raycast=True),
                  {"component": "InputField",
                   "textComponent": ref("Panel/Input/Text", "Text"),
                   "placeholder": ref("Panel/Input/Placeholder", "Text"),
                   "caretColor": rgba(WHITE)},
                  {"component": "RectMask2D"}],
                 [node("Placeholder", full((32, 0)),
                       [text("command, or help", 30, WHITE, 3, alpha=0.4, overflow=True)]),
                  node("Text", full((32, 0)), [text("", 30, WHITE, 3, overflow=True)])])
    bar = [field,
           button("Run", 532, 164, RUN, "RUN"),
           button("Clear", 712, 164, CLEAR, "CLEAR"),
           button("SaveLog", 892, 172, SAVE, "SAVE LOG")]
    panel = node("Panel", rect((0, 1), (1, 1), (0, PANEL_HEIGHT), (0, 0), pivot=(0.5, 1)),
                 [image((0.02, 0.02, 0.05), 0.8, raycast=True)],
                 header + [scroll] + bar)
    # Hangs under the panel's right end, clear of the menu's buttons and the play screen's
    # controls; folded, it is all that is left.
    fold = node("Fold", rect((1, 1), (1, 1), (150, 76), (-12, -PANEL_HEIGHT - 8), pivot=(1, 1)),
                [image((0.02, 0.02, 0.05), 0.8, raycast=True), {"component": "Button"}],
                [node("Label", full((12, 0)), [text("HIDE", 30, WHITE, 4, BOLD)])])
    return {
        "name": "Console", "rect": full(),
        "components": [
            {"component": "Canvas", "renderMode": 0, "sortingOrder": 32767},
            {"component": "CanvasScaler", "uiScaleMode": 1,
             "referenceResolution": {"x": 1080, "y": 1920},
             "screenMatchMode": 0, "matchWidthOrHeight": 0.5},
            {"component": "GraphicRaycaster"},
            {"component": "Corvix.Console",
             "clearButton": ref("Panel/Clear", "Button"),
             "savelogButton": ref("Panel/SaveLog", "Button"),
             "infoLabel": ref("Panel/Info", "Text"),
             "systemInfo": ref("Panel/System", "Text"),
             "fpsLabel": ref("Panel/Fps", "Text"),
             "scrollbox": ref("Panel/Scroll", "ScrollRect"),
             "userInput": ref("Panel/Input", "InputField"),
             "runButton": ref("Panel/Run", "Button"),
             "panel": ref("Panel", "RectTransform"),
             "foldButton": ref("Fold", "Button"),
             "foldLabel": ref("Fold/Label", "Text")}],
        "children": [panel, fold]}


def check_refs(root):
    """Every reference names a node under the root carrying the component it needs."""
    nodes = {}

    def walk(n, path):
        nodes[path] = n
        for child in n.get("children", []):
            walk(child, (path + "/" if path else "") + child["name"])

    walk(root, "")
    problems = []

    def visit(value):
        if isinstance(value, dict):
            if "ref" in value:
                target = nodes.get(value["ref"])
                needs = value.pop("_needs")
                if target is None:
                    problems.append("no node " + value["ref"])
                elif needs != "RectTransform" and needs not in [
                        c["component"] for c in target.get("components", [])]:
                    problems.append(value["ref"] + " has no " + needs)
            for v in value.values():
                visit(v)
        elif isinstance(value, list):
            for v in value:
                visit(v)

    visit(root)
    # The console takes the first child of the scroll content as its line template.
    content = nodes["Panel/Scroll/Viewport/Content"]
    if content["children"][0]["components"][0]["component"] != "Text":
        problems.append("the scroll content's first child is not a text")
    return problems


def main():
    root = console()
    problems = check_refs(root)
    if problems:
        sys.exit("Console template: " + "; ".join(problems))
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        json.dump(root, f, indent=2)
        f.write("\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
