"""The main menu's daily reward: a gift on a bright button with the caption under it, which the
code sets to "DAILY REWARD" when the reward is ready or to the time left; the gift wobbles while
the reward waits to be taken.
"""
from chest_anims import ANIMS, LOOP, clip, scale, turn
from blocks import (DARK, FADE, PANEL, PINK, SLIDE_DOWN, WHITE, Ref, at, full, icon, image, node,
                    show_hide, text)

WOBBLE = ANIMS + "DailyRewardWobble"
# The animator's entry the code plays while the reward is ready.
READY_ID, READY_GROUP = 0, 0


def daily_reward(name, rect_, delay=0.0):
    size = rect_["size"]["x"]
    return node(name, rect_, [
        image(PINK, sprite="Sprites/UI/button_rounded", sliced=True, raycast=True),
        {"component": "Button"},
        {"component": "UiDailyReward", "button": Ref(name, "Button"),
         "label": Ref(name + "/Plate/Label", "Text"),
         "animator": Ref(name, "Corvix.SimpleAnimation")},
        {"component": "Corvix.SimpleAnimation", "target": Ref(name, "Animation"),
         "animations": [{"title": "Ready: the gift wobbles", "name": "DailyRewardWobble",
                         "id": READY_ID, "group": READY_GROUP, "chance": 1}]},
        {"component": "Animation", "clips": [WOBBLE], "playAutomatically": False,
         "unscaledTime": True},
        show_hide(SLIDE_DOWN, FADE, delay)], [
        icon("Gift", "Sprites/UI/gift_icon", at((0.5, 0.5), (size - 36, size - 36), (0, 6))),
        # Under the button, on a dark pill so it reads over the level behind the menu.
        # As narrow as the gear's column, to keep clear of the level's plate beside it.
        node("Plate", at((0.5, 0), (190, 80), (0, -8), pivot=(0.5, 1)),
             [image(DARK, 0.7, sprite=PANEL, sliced=True)], [
            node("Label", full((18, 8), (0, 1)), [text("DAILY REWARD", 34, WHITE, 4, 18)])])])


def wobble():
    """A rattle, as if the gift could not wait, then a rest."""
    n = 1.6
    curves = [turn("Gift", [(0, 0), (0.1, 12), (0.22, -10), (0.34, 8), (0.46, -5), (0.58, 0),
                            (n, 0)], "flat")]
    curves += scale("Gift", [(0, 1), (0.1, 1.12), (0.34, 0.96), (0.58, 1), (n, 1)], axes="xy")
    return clip(n, LOOP, curves)


def files():
    return {WOBBLE + ".anim": wobble()}
