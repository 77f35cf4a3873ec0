#!/usr/bin/env python3
"""Writes the screen templates of the campaign loop: the main menu, the play screen and its pause
popup, the settings popup and the win and lose screens.

The layout is for the 1080x1920 portrait canvas. The level stays visible through the middle of the
menu and the play screen; popups and level-end screens sit on the dark backdrop of the other
popups, on the same white rounded panels and bright rounded buttons. Before writing, every
{"ref": ...} is checked to name a node under its template's root (and, where the field says, a
node carrying the right component); a broken one stops the run.
Run from the repository root: tools/content/screens/make_screens.py; it rewrites
resources/States/{State_Main,State_Playing,Popup_Pause,Popup_Settings,State_Win,State_Lose}.prefab.
"""
import json
import os
import sys

OUT = os.path.join("resources", "States")
RESOURCES = "resources"

FONT = "Fonts/Main"
PANEL = "Sprites/UI/panel_rounded"
BUTTON = "Sprites/UI/button_rounded"
BAR = "Sprites/UI/bar_rounded"

# The palette of the existing popups.
WHITE = (1.0, 1.0, 1.0)
INK = (0.2, 0.16, 0.45)  # text on white panels
TITLE = (0.95, 0.55, 0.1)  # popup titles
BACKDROP = (0.08, 0.04, 0.2)
DARK = (0.1, 0.07, 0.25)  # the counters' pill
GREEN = (0.28, 0.78, 0.4)
RED = (0.95, 0.4, 0.42)
BLUE = (0.25, 0.6, 0.98)
PURPLE = (0.55, 0.38, 0.95)
ORANGE = (1.0, 0.6, 0.15)
PINK = (0.93, 0.3, 0.62)
YELLOW = (1.0, 0.82, 0.2)
GREY = (0.62, 0.6, 0.75)

# UiShowHide presets (resources/Configs/UiShowHideConfig.json).
FADE, POP, SLIDE_UP, SLIDE_DOWN, SHRINK = 1, 2, 3, 4, 5


# ---------------------------------------------------------------------------------------------
# Building blocks


def rgba(c, a=1.0):
    return {"r": c[0], "g": c[1], "b": c[2], "a": a}


def rect(anchor_min, anchor_max, size, position=(0, 0), pivot=(0.5, 0.5)):
    return {"anchorMin": {"x": anchor_min[0], "y": anchor_min[1]},
            "anchorMax": {"x": anchor_max[0], "y": anchor_max[1]},
            "pivot": {"x": pivot[0], "y": pivot[1]},
            "size": {"x": size[0], "y": size[1]},
            "position": {"x": position[0], "y": position[1], "z": 0}}


def full(inset=(0, 0), position=(0, 0)):
    """Stretched over the parent, `inset` smaller in total."""
    return rect((0, 0), (1, 1), (-inset[0], -inset[1]), position)


def at(anchor, size, position=(0, 0), pivot=(0.5, 0.5)):
    """A fixed size placed from one anchor point of the parent."""
    return rect(anchor, anchor, size, position, pivot)


TOP, BOTTOM, CENTRE = (0.5, 1), (0.5, 0), (0.5, 0.5)
TOP_LEFT, TOP_RIGHT = (0, 1), (1, 1)


class Ref(dict):
    """{"ref": path}, remembering which component the target must carry."""

    def __init__(self, path, needs=None):
        super().__init__(ref=path)
        self.needs = needs


def node(name, rect_, components=(), children=(), active=True):
    n = {"name": name}
    if not active:
        n["active"] = False
    n["rect"] = rect_
    if components:
        n["components"] = list(components)
    if children:
        n["children"] = list(children)
    return n


def image(colour=WHITE, alpha=1.0, sprite=None, sliced=False, raycast=False, preserve=False):
    c = {"component": "Image"}
    if sprite:
        c["sprite"] = sprite
    if sliced:
        c["type"] = 1
    if preserve:
        c["preserveAspect"] = True
    c["color"] = rgba(colour, alpha)
    c["raycastTarget"] = raycast
    return c


def text(value, size, colour=WHITE, alignment=4, fit_min=None, alpha=1.0, overflow=False):
    c = {"component": "Text", "text": value, "font": FONT, "fontSize": size, "alignment": alignment}
    if fit_min is not None:
        c.update({"resizeTextForBestFit": True, "resizeTextMinSize": fit_min,
                  "resizeTextMaxSize": size})
    if overflow:
        c["horizontalOverflow"] = 1
    c["color"] = rgba(colour, alpha)
    c["raycastTarget"] = False
    return c


def show_hide(start, hide, delay=0.0):
    c = {"component": "Corvix.UiShowHide", "startConfigId": start, "hideConfigId": hide}
    if delay:
        c["startConfig"] = {"delay": delay}
    return c


def label(value, size, colour=WHITE, fit_min=None, inset=(24, 0), lift=8):
    """A button's caption; lifted off the darker lower edge of the button sprite."""
    return node("Label", full(inset, (0, lift)), [text(value, size, colour, 4, fit_min)])


def button(name, rect_, colour, children=(), show=(POP, SHRINK), delay=0.0, active=True):
    """A bright rounded button; its own image takes the taps and the tint."""
    comps = [image(colour, sprite=BUTTON, sliced=True, raycast=True), {"component": "Button"}]
    if show:
        comps.append(show_hide(show[0], show[1], delay))
    return node(name, rect_, comps, children, active)


def icon(name, sprite, rect_, colour=WHITE, alpha=1.0):
    return node(name, rect_, [image(colour, alpha, sprite=sprite, preserve=True)])


def backdrop_root(name, screen_component):
    """A popup's root: full screen, dark and translucent, taking the taps behind it."""
    return {"name": name, "rect": full(),
            "components": [screen_component, image(BACKDROP, 0.6, raycast=True),
                           show_hide(FADE, FADE)],
            "children": []}


def panel(name, rect_, children, delay=0.0):
    return node(name, rect_, [image(sprite=PANEL, sliced=True, raycast=True),
                              show_hide(POP, SHRINK, delay)], children)


def gem_counter(position=(-190, -90)):
    """The shared gem counter, top right; flying gems land in it."""
    return {"prefab": "Widgets/GemCounter", "name": "GemCounter",
            "rect": at(TOP_RIGHT, (300, 96), position),
            "components": [show_hide(SLIDE_DOWN, FADE, 0.1)]}


def campaign_road(name, rect_, base_path, dot_colour=DARK, dot_alpha=0.75):
    """Three level dots on a road strip; a green mark with a tick lights over each level done."""
    dots = []
    for i, x in enumerate((-220, 0, 220)):
        dots.append(node("Dot%d" % (i + 1), at(CENTRE, (112, 112), (x, 0)),
                         [image(dot_colour, dot_alpha, sprite="Sprites/UI/circle")], [
            node("Ring", full(), [image(WHITE, 0.9, sprite="Sprites/UI/ring")]),
            node("Done", full((-8, -8)), [image(GREEN, sprite="Sprites/UI/circle")], [
                icon("Check", "Sprites/UI/check_icon", full((40, 40)))], active=False)]))
    marks = [Ref("%s/Dot%d/Done" % (base_path, i + 1)) for i in range(3)]
    strip = node("Road", at(CENTRE, (480, 30)),
                 [image(dot_colour, dot_alpha, sprite=BAR, sliced=True)])
    return node(name, rect_, [{"component": "UiCampaignLevelRoad", "doneImages": marks}],
                [strip] + dots)


def ad_button(name, rect_, base_path, caption, colour, delay=0.0):
    """The watch-an-advertisement button: a play mark and a caption; "no video" over it when
    there is none to show."""
    watch = node("Watch", full(), [image(colour, sprite=BUTTON, sliced=True, raycast=True),
                                   {"component": "Button"}], [
        node("Icon", at((0, 0.5), (96, 96), (90, 8)),
             [image(WHITE, 0.25, sprite="Sprites/UI/circle")], [
            icon("Play", "Sprites/UI/play_icon", full((36, 36), (4, 0)))]),
        node("Label", full((200, 0), (56, 8)), [text(caption, 64, WHITE, 4, 36)])])
    failed = node("Failed", full(), [image((0.3, 0.28, 0.42), sprite=BUTTON, sliced=True)], [
        node("Label", full((40, 0)), [text("No video yet", 52, WHITE, 4, 30)])], active=False)
    component = {"component": "AdButton",
                 "watchAdButton": Ref(base_path + "/Watch", "Button"),
                 "watchAdLabel": Ref(base_path + "/Watch/Label", "Text"),
                 "watchAdIcon": Ref(base_path + "/Watch/Icon"),
                 "failedObject": Ref(base_path + "/Failed")}
    return node(name, rect_, [component, show_hide(POP, SHRINK, delay)], [watch, failed])


def progress_bar(name, rect_, fill_colour, inset=10):
    """A dark track with a bright fill that grows rightwards from the left end."""
    width = rect_["size"]["x"] - 2 * inset
    height = rect_["size"]["y"] - 2 * inset
    fill = node("Fill", at((0, 0.5), (width, height), (inset, 0), pivot=(0, 0.5)),
                [image(fill_colour, sprite=BAR, sliced=True),
                 {"component": "Corvix.UIProgressBar"}])
    return node(name, rect_, [image(DARK, 0.7, sprite=BAR, sliced=True)], [fill])


# ---------------------------------------------------------------------------------------------
# The screens


def state_main():
    return {
        "name": "State_Main", "rect": full(),
        "components": [
            {"component": "State_Main",
             "LevelNumber": Ref("Top/LevelNumber", "Text"),
             "settingsButton": Ref("SettingsButton", "Button"),
             "startButton": Ref("StartButton", "Button"),
             "challengeButton": Ref("ChallengeButton", "Button"),
             "challengeButtonLocked": Ref("ChallengeButton/Locked"),
             "luckyButton": Ref("LuckyButton", "Button"),
             "luckyButtonLocked": Ref("LuckyButton/Locked"),
             "campaignLevelRoad": Ref("Top/CampaignLevelRoad", "UiCampaignLevelRoad"),
             "instaButton": Ref("InstaButton", "Button")},
            show_hide(FADE, FADE)],
        "children": [
            button("SettingsButton", at(TOP_LEFT, (130, 130), (100, -100)), PURPLE, [
                icon("Icon", "Sprites/UI/gear_icon", full((40, 40), (0, 6)))],
                show=(SLIDE_DOWN, FADE), delay=0.1),
            gem_counter(),
            node("Top", at(TOP, (760, 360), (0, -530)), [show_hide(SLIDE_DOWN, FADE, 0.05)], [
                node("Plate", at(TOP, (620, 180), (0, -10)),
                     [image(DARK, 0.7, sprite=PANEL, sliced=True)]),
                node("LevelNumber", at(TOP, (600, 170), (0, -14)),
                     [text("LEVEL 1", 120, WHITE, 4, 60)]),
                campaign_road("CampaignLevelRoad", at(TOP, (700, 130), (0, -270)),
                              "Top/CampaignLevelRoad")]),
            # First child, then its first child: where the gems of the reward fly from.
            button("InstaButton", at(TOP_RIGHT, (380, 110), (-220, -215)), PINK, [
                node("Reward", full(), children=[
                    icon("Gem", "Sprites/UI/gem_icon", at((0, 0.5), (84, 84), (56, 6)))]),
                node("Label", full((110, 0), (42, 8)), [text("FOLLOW +300", 40, WHITE, 4, 30)])],
                show=(SLIDE_DOWN, FADE), delay=0.15),
            button("ChallengeButton", at(BOTTOM, (440, 150), (-240, 590)), PURPLE, [
                label("CHALLENGE", 56, fit_min=34),
                lock_overlay("Locked", "CHALLENGE", "LEVEL 5")], show=(SLIDE_UP, FADE), delay=0.1),
            button("LuckyButton", at(BOTTOM, (440, 150), (240, 590)), ORANGE, [
                label("LUCKY SPIN", 56, fit_min=34),
                lock_overlay("Locked", "LUCKY SPIN", "LEVEL 5", lucky_label=True)],
                show=(SLIDE_UP, FADE), delay=0.15),
            button("StartButton", at(BOTTOM, (720, 220), (0, 330)), GREEN, [
                label("START", 110, fit_min=60, lift=10)], show=(POP, SHRINK), delay=0.2),
        ],
    }


def lock_overlay(name, caption, level_text, lucky_label=False):
    """A locked button's dark face: a lock, what it locks and the level that opens it."""
    label_comps = [text(level_text, 50, YELLOW, 3, 28)]
    if lucky_label:
        label_comps.append({"component": "UiLuckySpinLock",
                            "label": Ref("LuckyButton/%s/Label" % name, "Text")})
    return node(name, full(), [image((0.22, 0.19, 0.36), sprite=BUTTON, sliced=True)], [
        icon("Lock", "Sprites/UI/lock_icon", at((0, 0.5), (84, 84), (78, 6))),
        node("Caption", rect((0, 0.5), (1, 1), (-170, -6), (55, 0)),
             [text(caption, 36, GREY, 3, 22)]),
        node("Label", rect((0, 0), (1, 0.5), (-170, 0), (55, 14)), label_comps)])


def state_playing():
    badge = 104
    return {
        "name": "State_Playing", "rect": full(),
        "components": [
            {"component": "State_Playing", "pauseButton": Ref("PauseButton", "Button")},
            # Clear but tappable: a press anywhere on the screen throws the ball.
            image(WHITE, 0.0, raycast=True),
            show_hide(FADE, FADE)],
        "children": [
            button("PauseButton", at(TOP_LEFT, (130, 130), (100, -100)), PURPLE, [
                icon("Icon", "Sprites/UI/pause_icon", full((56, 56), (0, 6)))],
                show=(SLIDE_DOWN, FADE)),
            node("LevelProgress", at(TOP, (480, 120), (0, -100)), [
                {"component": "UiLevelProgressView",
                 "currLevelText": Ref("LevelProgress/Current/Number", "Text"),
                 "nextLevelText": Ref("LevelProgress/Next/Number", "Text"),
                 "levelBar": Ref("LevelProgress/Track/Fill", "Corvix.UIProgressBar")},
                show_hide(SLIDE_DOWN, FADE, 0.05)], [
                progress_bar("Track", at(CENTRE, (340, 52)), YELLOW, inset=8),
                node("Current", at((0, 0.5), (badge, badge), (badge / 2, 0)),
                     [image(ORANGE, sprite="Sprites/UI/circle")], [
                    node("Ring", full(), [image(WHITE, sprite="Sprites/UI/ring")]),
                    node("Number", full((16, 16)), [text("1", 54, WHITE, 4, 28)])]),
                node("Next", at((1, 0.5), (badge, badge), (-badge / 2, 0)),
                     [image(DARK, 0.85, sprite="Sprites/UI/circle")], [
                    node("Ring", full(), [image(WHITE, sprite="Sprites/UI/ring")]),
                    node("Number", full((16, 16)), [text("2", 54, WHITE, 4, 28)])])]),
            node("Gems", at(TOP_RIGHT, (230, 96), (-145, -100)), [
                image(DARK, 0.75, sprite=PANEL, sliced=True),
                {"component": "GemIndicator", "gemAmount": Ref("Gems/Amount", "Text")},
                show_hide(SLIDE_DOWN, FADE, 0.1)], [
                icon("Icon", "Sprites/UI/gem_icon", at((0, 0.5), (96, 96), (46, 4))),
                node("Amount", full((124, 8), (44, 0)),
                     [text("0", 52, (0.75, 0.95, 1.0), 5, 28)])]),
        ],
    }


def popup_pause():
    root = backdrop_root("Popup_Pause", {
        "component": "Popup_Pause",
        "homeButton": Ref("Panel/HomeButton", "Button"),
        "resumeButton": Ref("Panel/ResumeButton", "Button")})
    root["children"] = [
        panel("Panel", at(CENTRE, (860, 730)), [
            node("Badge", at(TOP, (200, 200), (0, 0)),
                 [image(PURPLE, sprite="Sprites/UI/circle")], [
                node("Ring", full(), [image(WHITE, sprite="Sprites/UI/ring")]),
                icon("Icon", "Sprites/UI/pause_icon", full((90, 90)))]),
            node("Title", at(TOP, (760, 130), (0, -190)), [text("PAUSED", 96, TITLE)]),
            button("ResumeButton", at(TOP, (600, 160), (0, -370)), GREEN,
                   [label("RESUME", 72, fit_min=40)], delay=0.1),
            button("HomeButton", at(TOP, (600, 160), (0, -570)), BLUE,
                   [label("HOME", 72, fit_min=40)], delay=0.15)])]
    return root


def toggle_row(name, caption, y, base_path):
    """A caption and an on/off switch; the switch's green "on" face is its toggle graphic."""
    switch = node("Switch", at((1, 0.5), (200, 100), (-140, 0)), [
        image(sprite="Sprites/UI/switch_off", raycast=True),
        {"component": "Toggle", "isOn": True,
         "graphic": Ref(base_path + "/Switch/On", "Image")}], [
        node("On", full(), [image(sprite="Sprites/UI/switch_on")])])
    return node(name, at(TOP, (760, 130), (0, y)), [
        image(INK, 0.08, sprite=PANEL, sliced=True)], [
        node("Label", full((300, 0), (-120, 0)), [text(caption, 60, INK, 3, 34)]),
        switch])


def popup_settings():
    root = backdrop_root("Popup_Settings", {
        "component": "Popup_Settings",
        "codeInput": Ref("Panel/CodeInput", "InputField"),
        "soundToggle": Ref("Panel/Sound/Switch", "Toggle"),
        "vibraToggle": Ref("Panel/Vibration/Switch", "Toggle"),
        "withdrawButton": Ref("Panel/WithdrawButton", "Button")})
    code = node("CodeInput", at(TOP, (760, 130), (0, -660)), [
        image((0.93, 0.92, 0.98), sprite=PANEL, sliced=True, raycast=True),
        {"component": "InputField",
         "textComponent": Ref("Panel/CodeInput/Text", "Text"),
         "placeholder": Ref("Panel/CodeInput/Placeholder", "Text"),
         "characterLimit": 24, "caretColor": rgba(INK)},
        # One line: what runs past the field's ends is cut off.
        {"component": "RectMask2D"}], [
        node("Placeholder", full((80, 0)), [text("Code", 56, INK, 3, alpha=0.4, overflow=True)]),
        node("Text", full((80, 0)), [text("", 56, INK, 3, overflow=True)])])
    root["children"] = [
        panel("Panel", at(CENTRE, (900, 820), (0, 60)), [
            node("Badge", at(TOP, (200, 200), (0, 0)),
                 [image(PURPLE, sprite="Sprites/UI/circle")], [
                node("Ring", full(), [image(WHITE, sprite="Sprites/UI/ring")]),
                icon("Icon", "Sprites/UI/gear_icon", full((80, 80)))]),
            node("Title", at(TOP, (800, 130), (0, -190)), [text("SETTINGS", 96, TITLE, 4, 60)]),
            toggle_row("Sound", "SOUND", -335, "Panel/Sound"),
            toggle_row("Vibration", "VIBRATION", -490, "Panel/Vibration"),
            code,
            # Off for players: under the panel, so the panel does not carry a hole for it.
            button("WithdrawButton", at(BOTTOM, (600, 140), (0, -120)), BLUE,
                   [label("WITHDRAW", 64, fit_min=36)], show=None, active=False)])]
    return root


def confetti(name, rect_):
    """Coloured paper bursting out from behind the panel, then drifting down."""
    def linear(v0, v1):
        slope = v1 - v0
        return {"keys": [{"time": 0, "value": v0, "inTangent": slope, "outTangent": slope},
                         {"time": 1, "value": v1, "inTangent": slope, "outTangent": slope}]}

    colours = [RED, YELLOW, GREEN, BLUE, PINK, ORANGE, PURPLE]
    keys = [{"color": rgba(c), "time": i / (len(colours) - 1)} for i, c in enumerate(colours)]
    renderer = {"component": "Corvix.UiParticleRenderer", "sprite": BAR, "raycastTarget": False,
                "spriteSize": {"x": 9, "y": 16},
                "rotateOverLife": {"mode": 3, "constantMin": -540, "constantMax": 540},
                "velocityOverLife": {"mode": 1, "curveMultiplier": 1, "curveMax": linear(1, 0.05)},
                "gravityOverLife": {"mode": 1, "curveMultiplier": 1, "curveMax": linear(0, -45)},
                "colorOverLife": {"mode": 1, "gradientMax": {
                    "colorKeys": [{"color": rgba(WHITE), "time": 0},
                                  {"color": rgba(WHITE), "time": 1}],
                    "alphaKeys": [{"alpha": 1, "time": 0}, {"alpha": 1, "time": 0.75},
                                  {"alpha": 0, "time": 1}], "mode": 0}}}
    emitter = {"component": "Corvix.UiParticleEmitter",
               "particleRenderer": Ref(name, "Corvix.UiParticleRenderer"),
               "playOnAwake": True, "duration": 3, "loop": True,
               "startLifetime": {"mode": 3, "constantMin": 1.6, "constantMax": 2.6},
               "startSpeed": {"mode": 3, "constantMin": 500, "constantMax": 1300},
               "startSize": {"mode": 3, "constantMin": 0.7, "constantMax": 1.3},
               "startRotation": {"mode": 3, "constantMin": 0, "constantMax": 6.28},
               "startColor": {"mode": 4, "gradientMax": {"colorKeys": keys, "mode": 1}},
               "rateOverTime": 10, "bursts": [{"x": 0, "y": 50, "z": 70}],
               "emitShape": 1, "emitShapeCircle": {"x": 0, "y": 0, "z": 0.2}}
    return node(name, rect_, [renderer, emitter])


def state_win():
    root = backdrop_root("State_Win", {
        "component": "State_Win",
        "levelLabel": Ref("Panel/LevelLabel", "Text"),
        "gemRewardImage": Ref("Panel/Reward/Gem", "Image"),
        "winGemReward": Ref("Panel/Reward/Amount", "Text"),
        "adButton": Ref("AdButton", "AdButton"),
        "noButton": Ref("NoButton", "Button"),
        "nextButton": Ref("NextButton", "Button"),
        "particles": Ref("Confetti", "Corvix.UiParticleEmitter"),
        "campaignLevelRoad": Ref("Panel/CampaignLevelRoad", "UiCampaignLevelRoad")})
    root["children"] = [
        gem_counter(),
        confetti("Confetti", at(CENTRE, (900, 900), (0, 420))),
        panel("Panel", at(CENTRE, (920, 840), (0, 190)), [
            node("Badge", at(TOP, (220, 220), (0, 0)),
                 [image(YELLOW, sprite="Sprites/UI/circle")], [
                node("Ring", full(), [image(WHITE, sprite="Sprites/UI/ring")]),
                icon("Star", "Sprites/UI/star_icon", full((70, 70), (0, 4)))]),
            node("LevelLabel", at(TOP, (820, 240), (0, -240)),
                 [text("LEVEL 1\nCOMPLETED", 88, TITLE, 4, 48)]),
            campaign_road("CampaignLevelRoad", at(TOP, (700, 130), (0, -440)),
                          "Panel/CampaignLevelRoad", dot_colour=INK, dot_alpha=0.35),
            node("Reward", at(TOP, (640, 200), (0, -640)),
                 [image(INK, 0.08, sprite=PANEL, sliced=True)], [
                icon("Gem", "Sprites/UI/gem_icon", at((0, 0.5), (180, 180), (170, 6))),
                node("Amount", full((300, 0), (110, 0)), [text("+50", 110, INK, 3, 56)])])]),
        ad_button("AdButton", at(BOTTOM, (700, 180), (0, 560)), "AdButton", "Claim x5", GREEN,
                  delay=0.2),
        # A plain caption on the backdrop, shown late: the advertisement comes first.
        node("NoButton", at(BOTTOM, (520, 110), (0, 400)),
             [image(WHITE, 0.0, raycast=True), {"component": "Button"}, show_hide(FADE, FADE, 0.6)],
             [label("NO, THANKS", 50, fit_min=30, lift=0)]),
        button("NextButton", at(BOTTOM, (620, 180), (0, 230)), BLUE,
               [label("NEXT", 90, fit_min=50)], active=False),
    ]
    return root


def state_lose():
    root = backdrop_root("State_Lose", {
        "component": "State_Lose",
        "levelLabel": Ref("Panel/LevelLabel", "Text"),
        "progressLabel": Ref("Panel/ProgressLabel", "Text"),
        "progressBar": Ref("Panel/Progress/Fill", "Corvix.UIProgressBar"),
        "tryAgainButton": Ref("TryAgainButton", "Button"),
        "adButton": Ref("AdButton", "AdButton")})
    root["children"] = [
        panel("Panel", at(CENTRE, (920, 760), (0, 230)), [
            node("Badge", at(TOP, (220, 220), (0, 0)),
                 [image(RED, sprite="Sprites/UI/circle")], [
                node("Ring", full(), [image(WHITE, sprite="Sprites/UI/ring")]),
                icon("Ball", "Sprites/UI/ball_icon", full((50, 50)))]),
            node("LevelLabel", at(TOP, (820, 240), (0, -240)),
                 [text("LEVEL 1\nFAILED!", 88, RED, 4, 48)]),
            progress_bar("Progress", at(TOP, (700, 70), (0, -450)), ORANGE),
            node("ProgressLabel", at(TOP, (800, 110), (0, -570)),
                 [text("0% Completed!", 64, INK, 4, 36)])]),
        ad_button("AdButton", at(BOTTOM, (660, 170), (0, 590)), "AdButton", "SKIP LEVEL", ORANGE,
                  delay=0.2),
        button("TryAgainButton", at(BOTTOM, (720, 210), (0, 340)), GREEN,
               [label("TRY AGAIN", 96, fit_min=50, lift=10)], delay=0.3),
    ]
    return root


SCREENS = [
    ("State_Main", state_main),
    ("State_Playing", state_playing),
    ("Popup_Pause", popup_pause),
    ("Popup_Settings", popup_settings),
    ("State_Win", state_win),
    ("State_Lose", state_lose),
]


# ---------------------------------------------------------------------------------------------
# The reference check


def load_prefab(path):
    with open(os.path.join(RESOURCES, path + ".prefab")) as f:
        return json.load(f)


def index_nodes(n, path, table, errors):
    """Maps every node path under the root to (its node, the components this template gives
    it); a nested prefab's children are listed too, its own components resolve inside it."""
    own = n.get("components", [])
    if "prefab" in n:
        base = load_prefab(n["prefab"])
        n = dict(n, components=base.get("components", []) + own,
                 children=base.get("children", []) + n.get("children", []))
    table[path] = (n, own)
    seen = set()
    for child in n.get("children", []):
        name = child.get("name", "")
        if name in seen:
            errors.append("%s: two children named \"%s\"" % (path or "<root>", name))
        seen.add(name)
        index_nodes(child, name if not path else path + "/" + name, table, errors)


def collect_refs(value, where, out):
    if isinstance(value, dict) and "ref" in value:
        out.append((where, value))
    elif isinstance(value, dict):
        for k, v in value.items():
            collect_refs(v, where + "." + k, out)
    elif isinstance(value, list):
        for i, v in enumerate(value):
            collect_refs(v, "%s[%d]" % (where, i), out)


def component_names(n):
    return {c.get("component") or c.get("type") for c in n.get("components", [])}


def check(name, root):
    """Every reference names a node of this template carrying what the field needs."""
    table, errors = {}, []
    index_nodes(root, "", table, errors)
    for path, (_, own) in table.items():
        for c in own:
            refs = []
            collect_refs(c, "%s:%s" % (path or "<root>", c.get("component")), refs)
            for where, ref in refs:
                target = table.get(ref["ref"])
                needs = getattr(ref, "needs", None)
                if target is None:
                    errors.append("%s -> \"%s\": no such node" % (where, ref["ref"]))
                elif needs and needs not in component_names(target[0]):
                    errors.append("%s -> \"%s\": has no %s" % (where, ref["ref"], needs))
    return ["%s: %s" % (name, e) for e in errors]


def main():
    screens = [(name, make()) for name, make in SCREENS]
    errors = [e for name, root in screens for e in check(name, root)]
    if errors:
        for e in errors:
            print("make_screens: " + e, file=sys.stderr)
        sys.exit(1)
    os.makedirs(OUT, exist_ok=True)
    for name, root in screens:
        with open(os.path.join(OUT, name + ".prefab"), "w") as f:
            json.dump(root, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main()
