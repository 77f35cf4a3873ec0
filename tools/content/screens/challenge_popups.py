"""The challenge popups: the selection of the ten challenges (a card each: its number, its gem
reward, the gem price shown once an advertisement has failed, and a lock until it opens; a
sparkle on the next one to beat) and the second-chance offer when the balls run out.
"""
import json
import os

from blocks import (BLUE, BOTTOM, CENTRE, DARK, FADE, GREEN, GREY, INK, ORANGE, PINK, POP,
                    PURPLE, RED, SHRINK, TITLE, TOP, TOP_RIGHT, WHITE, YELLOW, Ref, ad_button, at,
                    backdrop_root, button, full, gem_counter, icon, image, label, node, panel,
                    rgba, show_hide, text)

CHALLENGES = os.path.join("resources", "Game", "Challenges")
COUNT = 10
CARD = (430, 220)
COLUMNS = (-228, 228)
ROW_PITCH = 250  # the gap between rows leaves room for the price badge on a card's lower edge
ROW_COLOURS = [BLUE, PURPLE, PINK, ORANGE, GREEN]
GRID = "Panel/Grid"


def rewards():
    """Each challenge's gem reward, as its level file gives it (0 where it cannot be read)."""
    out = []
    for i in range(COUNT):
        try:
            with open(os.path.join(CHALLENGES, "Challenge_%d.level" % i)) as f:
                out.append(int(json.load(f).get("reward", 0)))
        except (OSError, ValueError):
            out.append(0)
    return out


def card_position(i):
    rows = (COUNT + 1) // 2
    return COLUMNS[i % 2], ROW_PITCH * ((rows - 1) / 2 - i // 2)


def card(i, reward):
    n = i + 1
    base = "%s/Challenge%d" % (GRID, n)
    title = "CHALLENGE %d" % n
    price = node("Pay", at(BOTTOM, (230, 84)), [
        image(YELLOW, sprite="Sprites/UI/button_rounded", sliced=True)], [
        node("Price", full(), children=[
            icon("Gem", "Sprites/UI/gem_icon", at((0, 0.5), (70, 70), (52, 5))),
            node("Label", full((100, 0), (38, 5)), [text(str(reward // 10), 54, INK, 4, 30)])])],
        active=False)
    lock = node("Lock", full(), [image((0.22, 0.19, 0.36), sprite="Sprites/UI/button_rounded",
                                       sliced=True)], [
        node("Caption", at(TOP, (400, 80), (0, -52)), [text(title, 46, GREY, 4, 28)]),
        icon("Icon", "Sprites/UI/lock_icon", at(BOTTOM, (104, 104), (0, 74)), GREY)])
    node_ = button("Challenge%d" % n, at(CENTRE, CARD, card_position(i)),
                   ROW_COLOURS[(i // 2) % len(ROW_COLOURS)], [
        node("Title", at(TOP, (400, 80), (0, -52)), [text(title, 48, WHITE, 4, 30)]),
        node("Reward", at(BOTTOM, (290, 96), (0, 72)),
             [image(DARK, 0.3, sprite="Sprites/UI/panel_rounded", sliced=True)], [
            icon("Gem", "Sprites/UI/gem_icon", at((0, 0.5), (90, 90), (54, 3))),
            node("Amount", full((110, 0), (44, 0)), [text(str(reward), 60, WHITE, 4, 32)])]),
        price, lock], delay=0.1 + 0.03 * i)
    refs = {"button": Ref(base, "Button"), "reward": Ref(base + "/Reward/Amount", "Text"),
            "price": Ref(base + "/Pay/Price/Label", "Text"), "lock": Ref(base + "/Lock")}
    return node_, refs


def highlight(name, position):
    """Twinkles along the edge of the next challenge's card; the code moves it there and plays
    it."""
    def curve(points):
        keys = [{"time": t, "value": v, "inTangent": 0, "outTangent": 0} for t, v in points]
        return {"keys": keys}

    renderer = {"component": "Corvix.UiParticleRenderer", "sprite": "Sprites/UI/sparkle",
                "raycastTarget": False, "spriteSize": {"x": 40, "y": 40},
                "sizeOverLife": {"mode": 1, "curveMultiplier": 1,
                                 "curveMax": curve([(0, 0), (0.35, 1), (1, 0)])},
                "rotateOverLife": {"mode": 3, "constantMin": -120, "constantMax": 120},
                "velocityOverLife": {"mode": 1, "curveMultiplier": 1,
                                     "curveMax": curve([(0, 1), (1, 0.2)])}}
    emitter = {"component": "Corvix.UiParticleEmitter",
               "particleRenderer": Ref("%s/%s" % (GRID, name), "Corvix.UiParticleRenderer"),
               "playOnAwake": False, "duration": 2, "loop": True,
               "startLifetime": {"mode": 3, "constantMin": 0.7, "constantMax": 1.3},
               "startSpeed": {"mode": 3, "constantMin": 10, "constantMax": 45},
               "startSize": {"mode": 3, "constantMin": 0.6, "constantMax": 1.4},
               "startColor": {"mode": 4, "gradientMax": {"colorKeys": [
                   {"color": rgba(YELLOW), "time": 0}, {"color": rgba(ORANGE), "time": 1}],
                   "mode": 0}},
               "rateOverTime": 30, "bursts": [{"x": 0, "y": 12, "z": 16}],
               "emitShape": 0, "emitFrom": 1}
    return node(name, at(CENTRE, (CARD[0] + 20, CARD[1] + 20), position), [renderer, emitter])


def close_button(name):
    """A round red button with a white X."""
    return node(name, at(TOP_RIGHT, (160, 160), (-70, -70)), [
        image(RED, sprite="Sprites/UI/circle", raycast=True), {"component": "Button"},
        show_hide(POP, SHRINK, 0.3)], [
        node("Ring", full(), [image(WHITE, sprite="Sprites/UI/ring")]),
        icon("Icon", "Sprites/UI/close_icon", full((44, 44)))])


def popup_challenge():
    cards, refs = zip(*(card(i, r) for i, r in enumerate(rewards())))
    root = backdrop_root("Popup_Challenge", {
        "component": "Popup_Challenge",
        "particles": Ref(GRID + "/Highlight", "Corvix.UiParticleEmitter"),
        "rewardLabels": [r["reward"] for r in refs],
        "challenges": [r["button"] for r in refs],
        "challengesPayGem": [r["price"] for r in refs],
        "challengesButtonLock": [r["lock"] for r in refs],
        "closeButton": Ref("Panel/CloseButton", "Button")})
    rows = (COUNT + 1) // 2
    grid_height = ROW_PITCH * (rows - 1) + CARD[1]
    root["children"] = [
        gem_counter(),
        # Short enough for a squarer screen with a notch, the close button inside its top.
        panel("Panel", at(CENTRE, (980, 1480)), [
            node("Title", at(TOP, (760, 130), (0, -100)), [text("CHALLENGES", 96, TITLE, 4, 56)]),
            # The cards and the highlight share one parent and are placed by hand: the code moves
            # the highlight to a card's anchored position.
            node("Grid", at(TOP, (920, grid_height), (0, -190 - grid_height / 2)),
                 children=list(cards) + [highlight("Highlight", card_position(0))]),
            close_button("CloseButton")])]
    return root


def popup_challenge_prelose():
    root = backdrop_root("Popup_Challenge_Prelose", {
        "component": "Popup_Challenge_Prelose",
        "adButton": Ref("AdButton", "AdButton"),
        "nothankButton": Ref("NoThanksButton", "Button")})
    balls = [icon("Ball%d" % (i + 1), "Sprites/UI/ball_icon", at(CENTRE, (96, 96), (x, 0)))
             for i, x in enumerate((-220, -110, 0, 110, 220))]
    ad = ad_button("AdButton", at(BOTTOM, (660, 180), (0, 590)), "AdButton", "x5", GREEN,
                   delay=0.2)
    # The offer's balls beside the caption the code writes ("x5").
    ad["children"][0]["children"].append(
        icon("Ball", "Sprites/UI/ball_icon", at((1, 0.5), (100, 100), (-120, 8))))
    root["children"] = [
        panel("Panel", at(CENTRE, (920, 680), (0, 230)), [
            node("Badge", at(TOP, (220, 220), (0, 0)),
                 [image(RED, sprite="Sprites/UI/circle")], [
                node("Ring", full(), [image(WHITE, sprite="Sprites/UI/ring")]),
                icon("Ball", "Sprites/UI/ball_icon", full((70, 70)))]),
            node("Title", at(TOP, (820, 140), (0, -195)),
                 [text("OUT OF BALLS!", 92, TITLE, 4, 50)]),
            node("Message", at(TOP, (760, 140), (0, -345)),
                 [text("Get more balls and keep going", 56, INK, 4, 32)]),
            node("Balls", at(TOP, (620, 130), (0, -520)),
                 [image(INK, 0.08, sprite="Sprites/UI/panel_rounded", sliced=True)], balls)]),
        ad,
        node("NoThanksButton", at(BOTTOM, (520, 160), (0, 410)),
             [image(WHITE, 0.0, raycast=True), {"component": "Button"}, show_hide(FADE, FADE, 0.6)],
             [label("NO, THANKS", 50, fit_min=30, lift=0)]),
    ]
    return root


def rules(table):
    """What the selection popup's code relies on beyond its references."""
    errors = []
    grid = table[GRID][0]
    highlight_rect = table[GRID + "/Highlight"][0]["rect"]
    for i in range(COUNT):
        path = "%s/Challenge%d" % (GRID, i + 1)
        r = table[path][0]["rect"]
        if any(r[k] != highlight_rect[k] for k in ("anchorMin", "anchorMax", "pivot")):
            errors.append("%s: anchored as the highlight, which moves onto it" % path)
        if table[path + "/Pay"][0].get("active", True):
            errors.append("%s/Pay: hidden until an advertisement fails" % path)
        if not table[path + "/Lock"][0].get("active", True):
            errors.append("%s/Lock: shown until the challenge opens" % path)
    if any("LayoutGroup" in c["component"] for c in grid.get("components", [])):
        errors.append(GRID + ": the cards are placed by hand, no layout group")
    return errors

