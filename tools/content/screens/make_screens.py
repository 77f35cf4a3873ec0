#!/usr/bin/env python3
"""Writes the screen templates: the main menu, the play screen (with the campaign's level progress
and the challenges' ball and segment counters, each destroyed in the other mode) and its pause
popup, the settings popup, the win and lose screens, the reward popup with its chest, the
challenge selection, the challenges' out-of-balls offer, the lucky spin's wheel and the promotion
video popup; and the reward
chest's animations and the menu's daily reward wobble.

The layout is for the 1080x1920 portrait canvas. The level stays visible through the middle of the
menu and the play screen; popups and level-end screens sit on the dark backdrop of the other
popups, on the same white rounded panels and bright rounded buttons. The building blocks are in
blocks.py, the reward popup in reward_popup.py (its animations in chest_anims.py), the
challenge popups in challenge_popups.py, the lucky spin in lucky_popup.py, the promotion popup in
crossads_popup.py, the menu's daily reward button in daily_reward.py and the menu's own prompts in
prompt_popups.py; button_sounds.py gives
every button its click.

Before writing, every {"ref": ...} is checked to name a node under its template's root (and, where
the field says, a node carrying the right component), a template's own rules (the nodes its code
shows, hides or moves) are checked, and every binding of a generated clip must name a node under
its animated object with the component it animates; a broken one stops the run.
Run from the repository root: tools/content/screens/make_screens.py; it rewrites
resources/States/{State_Main,State_Playing,Popup_Pause,Popup_Settings,State_Win,State_Lose,
Popup_Reward,Popup_Challenge,Popup_Challenge_Prelose,Popup_Lucky_Spin,Popup_Internet,
Popup_RateUs,Popup_CrossAds,Popup_Purchase}.prefab and
resources/Anims/UI/Chest*.anim, Chest.controller, ChestItem*.anim, ChestItem.controller,
GemReward.anim and DailyRewardWobble.anim.
"""
import json
import os
import sys

import button_sounds
import challenge_popups
import chest_anims
import coin_path
import crossads_popup
import daily_reward
import lucky_popup
import motion
import prompt_popups
import purchase_popup
import reward_popup
from blocks import (BLUE, BOTTOM, CENTRE, DARK, FADE, GREEN, INK, ORANGE, PANEL, PINK, POP,
                    PURPLE, RED, SHRINK, SLIDE_DOWN, SLIDE_UP, TITLE, TOP, TOP_LEFT, TOP_RIGHT,
                    WHITE, YELLOW, Ref, ad_button, at, backdrop_root, button, campaign_road,
                    confetti, full, gem_counter, icon, image, label, lock_overlay, node, panel,
                    progress_bar, rect, rgba, show_hide, text)

OUT = os.path.join("resources", "States")
RESOURCES = "resources"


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
            button("SettingsButton", at(TOP_LEFT, (160, 160), (100, -100)), PURPLE, [
                icon("Icon", "Sprites/UI/gear_icon", full((40, 40), (0, 6)))],
                show=(SLIDE_DOWN, FADE), delay=0.1),
            # Under the gear, clear of the level's plate and road.
            daily_reward.daily_reward("DailyReward", at(TOP_LEFT, (160, 160), (100, -290)),
                                      delay=0.12),
            gem_counter(),
            # Right under the follow button, clear of the level's plate.
            purchase_popup.pending_purchase_button("PendingPurchase",
                                                   at(TOP_RIGHT, (160, 160), (-110, -400)),
                                                   delay=0.12),
            node("Top", at(TOP, (760, 360), (0, -530)), [show_hide(SLIDE_DOWN, FADE, 0.05)], [
                node("Plate", at(TOP, (620, 180), (0, -10)),
                     [image(DARK, 0.7, sprite=PANEL, sliced=True)]),
                node("LevelNumber", at(TOP, (600, 170), (0, -14)),
                     [text("LEVEL 1", 120, WHITE, 4, 60)]),
                campaign_road("CampaignLevelRoad", at(TOP, (700, 130), (0, -270)),
                              "Top/CampaignLevelRoad")]),
            # First child, then its first child: where the gems of the reward fly from.
            button("InstaButton", at(TOP_RIGHT, (380, 160), (-220, -225)), PINK, [
                node("Reward", full(), children=[
                    icon("Gem", "Sprites/UI/gem_icon", at((0, 0.5), (84, 84), (56, 6)))]),
                node("Label", full((110, 0), (42, 8)), [text("FOLLOW +300", 40, WHITE, 4, 30)])],
                show=(SLIDE_DOWN, FADE), delay=0.15),
            juicy(button("ChallengeButton", at(BOTTOM, (440, 160), (-240, 590)), PURPLE, [
                label("CHALLENGE", 56, fit_min=34),
                lock_overlay("Locked", "CHALLENGE", "LEVEL 5", {"component": "UiChallengeLock"})],
                show=(SLIDE_UP, FADE), delay=0.1)),
            juicy(button("LuckyButton", at(BOTTOM, (440, 160), (240, 590)), ORANGE, [
                label("LUCKY SPIN", 56, fit_min=34),
                lock_overlay("Locked", "LUCKY SPIN", "LEVEL 5", {
                    "component": "UiLuckySpinLock",
                    "label": Ref("LuckyButton/Locked/Label", "Text")})],
                show=(SLIDE_UP, FADE), delay=0.15)),
            motion_start_button(),
        ],
    }



def juicy(b):
    """A menu button made juicy: it fades through its own group when it cannot be used."""
    b["components"] += [motion.juicy(), motion.fade_group()]
    return b


def motion_start_button():
    """START: juicy, a gleam over it and a breathing caption; every few seconds it wiggles to
    ask for the tap."""
    start = juicy(button("StartButton", at(BOTTOM, (720, 220), (0, 330)), GREEN, [
        node("Gleam", full((-14, -14)),
             [image(WHITE, 0.0, sprite="Sprites/UI/button_rounded", sliced=True),
              motion.pulse(WHITE, 0.0, 0.3, speed=1.2)]),
        label("START", 110, fit_min=60, lift=10)], show=(POP, SHRINK), delay=0.2))
    start["children"][1]["components"].append(motion.breathe(1.4, 0.05))
    start["components"] += [motion.shaker(turn=(0, 0, 9), speed=10),
                            motion.timer([("StartButton", "Shake", 0.7)], 3.0, 4.0)]
    return start


def state_playing():
    badge = 104
    return {
        "name": "State_Playing", "rect": full(),
        "components": [
            {"component": "State_Playing", "pauseButton": Ref("PauseButton", "Button"),
             "tapHint": Ref("TapHint")},
            # Clear but tappable: a press anywhere on the screen throws the ball.
            image(WHITE, 0.0, raycast=True),
            show_hide(FADE, FADE)],
        "children": [
            button("PauseButton", at(TOP_LEFT, (160, 160), (100, -100)), PURPLE, [
                icon("Icon", "Sprites/UI/pause_icon", full((56, 56), (0, 6)))],
                show=(SLIDE_DOWN, FADE)),
            node("LevelProgress", at(TOP, (480, 120), (0, -100)), [
                {"component": "InChallengeUiDestroyer"},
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
                {"component": "InChallengeUiDestroyer"},
                {"component": "GemIndicator", "gemAmount": Ref("Gems/Amount", "Text")},
                show_hide(SLIDE_DOWN, FADE, 0.1)], [
                icon("Icon", "Sprites/UI/gem_icon", at((0, 0.5), (96, 96), (46, 4))),
                node("Amount", full((124, 8), (44, 0)),
                     [text("0", 52, (0.75, 0.95, 1.0), 5, 28)])]),
            challenge_counters(),
            # Level 1's hint until the first throw.
            node("TapHint", at(TOP, (640, 110), (0, -270)),
                 [image(DARK, 0.75, sprite=PANEL, sliced=True)], [
                node("Label", full((40, 0), (0, 4)), [text("TAP TO THROW", 64, WHITE, 4, 36)])],
                 active=False),
        ],
    }


def challenge_counters():
    """In a challenge, in the level progress's place: the balls left and the segments passed."""
    return node("ChallengeCounters", at(TOP, (540, 120), (0, -100)), [
        image(DARK, 0.75, sprite=PANEL, sliced=True),
        {"component": "InCampaignUiDestroyer"},
        {"component": "UiScoreView",
         "currScoreFormat": "{0}", "currScoreLabel": Ref("ChallengeCounters/Balls/Count", "Text"),
         "bestScoreFormat": "{0}/{1}",
         "bestScoreLabel": Ref("ChallengeCounters/Segments/Count", "Text")},
        show_hide(SLIDE_DOWN, FADE, 0.05)], [
        node("Balls", rect((0, 0), (0.5, 1), (0, 0)), children=[
            icon("Icon", "Sprites/UI/ball_icon", at((0, 0.5), (86, 86), (62, 2))),
            node("Count", full((110, 0), (46, 2)), [text("10", 60, WHITE, 4, 30)])]),
        node("Divider", at(CENTRE, (4, 72)), [image(WHITE, 0.25)]),
        node("Segments", rect((0.5, 0), (1, 1), (0, 0)), children=[
            icon("Icon", "Sprites/UI/flag_icon", at((0, 0.5), (76, 76), (56, 4)), YELLOW),
            node("Count", full((104, 0), (40, 2)), [text("0/12", 60, WHITE, 4, 30)])])])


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
    switch = node("Switch", at((1, 0.5), (200, 160), (-140, 0)), [
        image(sprite="Sprites/UI/switch_off", raycast=True, preserve=True),
        {"component": "Toggle", "isOn": True,
         "graphic": Ref(base_path + "/Switch/On", "Image")}], [
        node("On", full(), [image(sprite="Sprites/UI/switch_on", preserve=True)])])
    return node(name, at(TOP, (760, 160), (0, y)), [
        image(INK, 0.08, sprite=PANEL, sliced=True)], [
        node("Label", full((300, 0), (-120, 0)), [text(caption, 60, INK, 3, 34)]),
        switch])


def popup_settings():
    root = backdrop_root("Popup_Settings", {
        "component": "Popup_Settings",
        "codeInput": Ref("Panel/CodeInput", "InputField"),
        "soundToggle": Ref("Panel/Sound/Switch", "Toggle"),
        "musicToggle": Ref("Panel/Music/Switch", "Toggle"),
        "vibraToggle": Ref("Panel/Vibration/Switch", "Toggle"),
        "withdrawButton": Ref("Panel/WithdrawButton", "Button"),
        "languageButton": Ref("Panel/Language/Choice", "Button"),
        "closeButton": Ref("Panel/CloseButton", "Button")})
    # The caption names the language the button switches to, in its own script (set by code).
    language = node("Language", at(TOP, (760, 160), (0, -840)), [
        image(INK, 0.08, sprite=PANEL, sliced=True)], [
        node("Label", full((300, 0), (-120, 0)), [text("LANGUAGE", 60, INK, 3, 34)]),
        button("Choice", at((1, 0.5), (230, 160), (-135, 0)), PURPLE,
               [label("", 56, fit_min=30, lift=6)], show=None)])
    code = node("CodeInput", at(TOP, (760, 160), (0, -1010)), [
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
        # A little low: the badge over its top stays clear of a notch on a squarer screen.
        panel("Panel", at(CENTRE, (900, 1350), (0, -30)), [
            node("Badge", at(TOP, (200, 200), (0, 0)),
                 [image(PURPLE, sprite="Sprites/UI/circle")], [
                node("Ring", full(), [image(WHITE, sprite="Sprites/UI/ring")]),
                icon("Icon", "Sprites/UI/gear_icon", full((80, 80)))]),
            node("Title", at(TOP, (800, 130), (0, -190)), [text("SETTINGS", 96, TITLE, 4, 60)]),
            toggle_row("Sound", "SOUND", -330, "Panel/Sound"),
            toggle_row("Music", "MUSIC", -500, "Panel/Music"),
            toggle_row("Vibration", "VIBRATION", -670, "Panel/Vibration"),
            language,
            code,
            # Off for players: under the panel, so the panel does not carry a hole for it.
            button("WithdrawButton", at(BOTTOM, (600, 140), (0, -120)), BLUE,
                   [label("WITHDRAW", 64, fit_min=36)], show=None, active=False),
            button("CloseButton", at(TOP, (600, 160), (0, -1190)), BLUE,
                   [label("CLOSE", 72, fit_min=40)], delay=0.15)])]
    return root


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
        coin_path.coin_arc("CoinArc"),
        panel("Panel", at(CENTRE, (920, 840), (0, 200)), [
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
        # Low enough to clear the panel on a squarer screen, high enough to clear the banner's
        # room (the bottom 7.5 %) on a taller one; NEXT takes the advertisement's place.
        ad_button("AdButton", at(BOTTOM, (700, 180), (0, 440)), "AdButton", "Claim x5", GREEN,
                  delay=0.2),
        # A plain caption on the backdrop, shown late: the advertisement comes first.
        node("NoButton", at(BOTTOM, (520, 160), (0, 260)),
             [image(WHITE, 0.0, raycast=True), {"component": "Button"}, show_hide(FADE, FADE, 0.6)],
             [label("NO, THANKS", 50, fit_min=30, lift=0)]),
        button("NextButton", at(BOTTOM, (620, 180), (0, 440)), BLUE,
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
        # Clear of the panel on a squarer screen and of the banner's room on a taller one.
        ad_button("AdButton", at(BOTTOM, (660, 170), (0, 490)), "AdButton", "SKIP LEVEL", ORANGE,
                  delay=0.2),
        button("TryAgainButton", at(BOTTOM, (720, 210), (0, 290)), GREEN,
               [label("TRY AGAIN", 96, fit_min=50, lift=10)], delay=0.3),
    ]
    return root


# Each screen: its name, its builder and the check of its own rules (or None).
SCREENS = [
    ("State_Main", state_main, purchase_popup.menu_rules),
    ("State_Playing", state_playing, None),
    ("Popup_Pause", popup_pause, None),
    ("Popup_Settings", popup_settings, None),
    ("State_Win", state_win, None),
    ("State_Lose", state_lose, None),
    ("Popup_Reward", reward_popup.popup_reward, reward_popup.rules),
    ("Popup_Challenge", challenge_popups.popup_challenge, challenge_popups.rules),
    ("Popup_Challenge_Prelose", challenge_popups.popup_challenge_prelose, None),
    ("Popup_Lucky_Spin", lucky_popup.popup_lucky_spin, lucky_popup.rules),
    ("Popup_CrossAds", crossads_popup.popup_crossads, crossads_popup.rules),
    ("Popup_Purchase", purchase_popup.popup_purchase, None),
] + prompt_popups.SCREENS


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


def clips_of(component, anims):
    """The generated clips an Animator or Animation plays, by resource path."""
    if component.get("component") == "Animation":
        paths = [component.get("clip")] + component.get("clips", [])
    elif component.get("component") == "Animator":
        controller = anims.get(component.get("controller", "") + ".controller", {})
        paths = [s.get("clip") for s in controller.get("states", [])]
    else:
        return []
    return [(p, anims[p + ".anim"]) for p in paths if p and p + ".anim" in anims]


def check_bindings(path, component, table, anims):
    """Every curve of the clips a component plays names a node under its object carrying the
    component the curve animates."""
    errors = []
    for clip_path, clip in clips_of(component, anims):
        for c in clip["curves"]:
            target = "/".join(p for p in (path, c["path"]) if p)
            kind = c["type"]
            if target not in table:
                errors.append("%s: %s animates \"%s\": no such node" % (path, clip_path, target))
            elif kind not in ("Transform", "RectTransform", "GameObject") and \
                    kind not in component_names(table[target][0]):
                errors.append("%s: %s animates \"%s\": has no %s" % (path, clip_path, target, kind))
    return sorted(set(errors))


def check(name, root, rules=None, anims=None):
    """Every reference names a node of this template carrying what the field needs; the
    template keeps its own rules; its animations find what they move."""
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
            errors += check_bindings(path, c, table, anims or {})
    if rules and not errors:
        try:
            errors += rules(table)
        except KeyError as missing:
            errors.append("no node %s" % missing)
    return ["%s: %s" % (name, e) for e in errors]


def write_json(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(value, f, indent=2)
        f.write("\n")


def main():
    anims = dict(chest_anims.files(), **daily_reward.files())
    screens = [(name, button_sounds.with_click_sounds(make()), rules)
               for name, make, rules in SCREENS]
    errors = [e for name, root, rules in screens for e in check(name, root, rules, anims)]
    if errors:
        for e in errors:
            print("make_screens: " + e, file=sys.stderr)
        sys.exit(1)
    for name, root, _ in screens:
        write_json(os.path.join(OUT, name + ".prefab"), root)
    for path, value in anims.items():
        write_json(os.path.join(RESOURCES, path), value)


if __name__ == "__main__":
    main()
