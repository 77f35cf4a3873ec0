"""Coins flying round an arc over the win screen's badge: a spline through three points above the
panel, with coins following it at their own speeds and a sparkle turned along it.

The layout is for the 1080x1920 portrait canvas; the arc spans the panel's top from side to side.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "widgets"))
from splines_kit import mover, spline  # noqa: E402

ARC = [(-420, 520, 75), (0, 800, 0), (420, 520, -75)]


def coin_arc(name):
    def picture(sprite, size, alpha=1.0):
        return {"name": "Icon", "rect": {"anchorMin": {"x": 0.5, "y": 0.5},
                                         "anchorMax": {"x": 0.5, "y": 0.5},
                                         "pivot": {"x": 0.5, "y": 0.5},
                                         "size": {"x": size, "y": size},
                                         "position": {"x": 0, "y": 0, "z": 0}},
                "components": [{"component": "Image", "sprite": sprite,
                                "color": {"r": 1, "g": 1, "b": 1, "a": alpha},
                                "raycastTarget": False}]}

    followers = [
        mover("Coin1", name, 520, [picture("Sprites/UI/coin_icon", 70)], turn=False),
        mover("Coin2", name, 380, [picture("Sprites/UI/coin_icon", 56)], turn=False),
        mover("Sparkle", name, 650, [picture("Sprites/UI/sparkle", 90, 0.9)]),
    ]
    centre = {"anchorMin": {"x": 0.5, "y": 0.5}, "anchorMax": {"x": 0.5, "y": 0.5},
              "pivot": {"x": 0.5, "y": 0.5}, "size": {"x": 1, "y": 1},
              "position": {"x": 0, "y": 0, "z": 0}}
    return spline(name, centre, ARC, followers)
