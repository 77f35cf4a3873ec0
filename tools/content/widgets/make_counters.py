#!/usr/bin/env python3
"""Writes the resource-counter widgets (gems, coins, keys, score) as reusable UI prefabs.

Each counter is a dark pill with its icon on the left and the number on the right; gains fly
into it as icon-shaped particles drawn by its own particle renderer, pulled home over their life.
Run from the repository root: tools/content/widgets/make_counters.py; it rewrites
resources/Widgets/*Counter.prefab.
"""
import json
import os

OUT = os.path.join("resources", "Widgets")

COUNTERS = [
    # name, component, icon sprite, number colour, tick sound
    ("GemCounter", "UiGemsPresenter", "Sprites/UI/gem_icon", (0.75, 0.95, 1.0), "Sounds/Effects/Gem"),
    ("CoinCounter", "UiCoinsPresenter", "Sprites/UI/coin_icon", (1.0, 0.9, 0.5), "Sounds/Effects/Coin"),
    ("KeyCounter", "UiKeysPresenter", "Sprites/UI/key_icon", (1.0, 0.85, 0.45), "Sounds/Effects/Coin"),
    ("ScoreCounter", "UiScoresPresenter", "Sprites/UI/star_icon", (1.0, 1.0, 1.0), "Sounds/Effects/Score"),
]


def rgba(c, a=1.0):
    return {"r": c[0], "g": c[1], "b": c[2], "a": a}


def rect(anchor_min, anchor_max, size, position=(0, 0), pivot=(0.5, 0.5)):
    return {"anchorMin": {"x": anchor_min[0], "y": anchor_min[1]},
            "anchorMax": {"x": anchor_max[0], "y": anchor_max[1]},
            "pivot": {"x": pivot[0], "y": pivot[1]},
            "size": {"x": size[0], "y": size[1]},
            "position": {"x": position[0], "y": position[1], "z": 0}}


def linear(v0, v1):
    """A curve from v0 at 0 to v1 at 1."""
    slope = v1 - v0
    return {"keys": [{"time": 0, "value": v0, "inTangent": slope, "outTangent": slope},
                     {"time": 1, "value": v1, "inTangent": slope, "outTangent": slope}]}


def counter(name, component, icon, colour, tick):
    return {
        "name": name,
        "rect": rect((0.5, 0.5), (0.5, 0.5), (300, 96)),
        "components": [
            {"component": "Image", "sprite": "Sprites/UI/panel_rounded", "type": 1,
             "color": rgba((0.1, 0.07, 0.25), 0.75), "raycastTarget": False},
            {"component": component, "source": 0,
             "text": {"ref": "Number"}, "icon": {"ref": "Icon"},
             "startLifetime": {"mode": 3, "constantMin": 0.7, "constantMax": 1.0},
             "startSpeed": {"mode": 3, "constantMin": 250, "constantMax": 450},
             "maxParticles": 20, "burst": True, "emitFrom": 0,
             "particleSound": tick, "finishedSound": "Sounds/Effects/ClaimGems",
             "particleRenderer": {"ref": "Icon/Particles"}},
        ],
        "children": [
            {"name": "Icon", "rect": rect((0, 0.5), (0, 0.5), (110, 110), (52, 4)),
             "components": [{"component": "Image", "sprite": icon, "preserveAspect": True,
                             "raycastTarget": False}],
             "children": [
                 {"name": "Particles", "rect": rect((0.5, 0.5), (0.5, 0.5), (90, 90)),
                  "components": [{"component": "Corvix.UiParticleRenderer", "sprite": icon,
                                  "raycastTarget": False,
                                  "sizeOverLife": {"mode": 1, "curveMultiplier": 1,
                                                   "curveMax": linear(1.0, 0.6)},
                                  "destinationFactor": {"mode": 1, "curveMultiplier": 1,
                                                        "curveMax": linear(0.0, 1.0)}}]}]},
            {"name": "Number", "rect": rect((0, 0), (1, 1), (-130, -8), (52, 0)),
             "components": [{"component": "Text", "text": "0", "font": "Fonts/Main",
                             "fontSize": 56, "alignment": 5, "resizeTextForBestFit": True,
                             "resizeTextMinSize": 28, "resizeTextMaxSize": 56,
                             "color": rgba(colour), "raycastTarget": False}]},
        ],
    }


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, component, icon, colour, tick in COUNTERS:
        with open(os.path.join(OUT, name + ".prefab"), "w") as f:
            json.dump(counter(name, component, icon, colour, tick), f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
