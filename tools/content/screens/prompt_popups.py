"""The prompts the menu opens on its own: the no-internet prompt (a crossed-out signal over the
message the code sets, and the button that closes it once the device is online; the window it
shakes is the root's first child) and the rate-us prompt (five stars to tap, lit up to the one
tapped, the send button the code shows after a tap, and the close button it renames "LATER").
"""
from blocks import (BLUE, CENTRE, FADE, GREEN, GREY, INK, POP, RED, SHRINK, TITLE, TOP, WHITE,
                    YELLOW, Ref, at, backdrop_root, button, full, icon, image, label, node, panel,
                    show_hide, text)

STAR = "Sprites/UI/star_icon"
STARS = 5
STAR_ROW = "Panel/Stars"
STAR_PITCH = 170


def badge(colour, children):
    """The round badge on the panel's top edge."""
    return node("Badge", at(TOP, (200, 200), (0, 0)), [image(colour, sprite="Sprites/UI/circle")],
                [node("Ring", full(), [image(WHITE, sprite="Sprites/UI/ring")])] + children)


def no_signal():
    """Four signal bars rising to the right, struck through."""
    bars = [node("Bar%d" % (i + 1), at((0.5, 0), (20, 22 + 16 * i), (-36 + 24 * i, 11 + 8 * i)),
                 [image(WHITE, sprite="Sprites/UI/bar_rounded", sliced=True)])
            for i in range(4)]
    strike = node("Strike", at(CENTRE, (14, 124)), [image(WHITE)])
    strike["rotation"] = {"x": 0, "y": 0, "z": 45}
    return node("Signal", at(CENTRE, (100, 90), (0, -6)), children=bars + [strike])


def popup_internet():
    root = backdrop_root("Popup_Internet", {
        "component": "Popup_Internet",
        "description": Ref("Window/Description", "Text"),
        "backButton": Ref("Window/BackButton", "Button")})
    root["children"] = [
        panel("Window", at(CENTRE, (880, 900)), [
            badge(RED, [no_signal()]),
            node("Title", at(TOP, (800, 130), (0, -190)), [text("NO INTERNET", 96, TITLE, 4, 56)]),
            node("Description", at(TOP, (780, 330), (0, -420)), [text(
                "Can't load new levels from server!\n\nPlease check the internet connection.",
                54, INK, 4, 30)]),
            button("BackButton", at(TOP, (600, 160), (0, -720)), GREEN,
                   [label("TRY AGAIN", 72, fit_min=40)], delay=0.15)])]
    return root


def star(i):
    """A dim star taking the tap, with its lit face over it."""
    x = STAR_PITCH * (i - (STARS - 1) / 2)
    return node("Star%d" % (i + 1), at(CENTRE, (160, 160), (x, 0)), [
        image(GREY, 0.45, sprite=STAR, preserve=True, raycast=True), {"component": "Button"},
        show_hide(POP, SHRINK, 0.1 + 0.05 * i)], [
        node("Lit", full(), [image(YELLOW, sprite=STAR, preserve=True)], active=False)])


def popup_rateus():
    stars = ["%s/Star%d" % (STAR_ROW, i + 1) for i in range(STARS)]
    root = backdrop_root("Popup_RateUs", {
        "component": "Popup_RateUs",
        "stars": [Ref(s + "/Lit") for s in stars],
        "starButtons": [Ref(s, "Button") for s in stars],
        "closeButton": Ref("Panel/CloseButton", "Button"),
        "sendButton": Ref("Panel/SendButton", "Button")})
    root["children"] = [
        panel("Panel", at(CENTRE, (900, 1120)), [
            badge(YELLOW, [icon("Star", STAR, full((70, 70), (0, 4)))]),
            node("Title", at(TOP, (800, 130), (0, -190)), [text("RATE US", 96, TITLE, 4, 56)]),
            node("Description", at(TOP, (800, 200), (0, -360)),
                 [text("Enjoying the race?\nTap a star to rate it!", 56, INK, 4, 32)]),
            node("Stars", at(TOP, (820, 170), (0, -560)), children=[star(i) for i in range(STARS)]),
            button("SendButton", at(TOP, (600, 160), (0, -760)), GREEN,
                   [label("SEND", 72, fit_min=40)], active=False),
            button("CloseButton", at(TOP, (600, 160), (0, -940)), BLUE,
                   [label("CLOSE", 72, fit_min=40)], delay=0.15)])]
    return root


def internet_rules(table):
    """The shake moves the root's first child about (0, 0) and puts it back there."""
    first = table[""][0]["children"][0]
    r = first["rect"]
    if first["name"] != "Window" or r["position"]["x"] != 0 or r["position"]["y"] != 0:
        return ["Window: the first child, resting at (0, 0)"]
    return []


def rateus_rules(table):
    """Star i lights the first i + 1 stars; none is lit and nothing can be sent until a tap."""
    errors = []
    component = table[""][0]["components"][0]
    lit = [r["ref"] for r in component["stars"]]
    taps = [r["ref"] for r in component["starButtons"]]
    if len(lit) != STARS or [p + "/Lit" for p in taps] != lit:
        errors.append("stars: each button's own lit face, in order")
    for path in lit + ["Panel/SendButton"]:
        if table[path][0].get("active", True):
            errors.append("%s: hidden until the code shows it" % path)
    xs = [table[p][0]["rect"]["position"]["x"] for p in taps]
    if xs != sorted(xs):
        errors.append("stars: left to right")
    return errors


# Screens here: name, builder, rules.
SCREENS = [
    ("Popup_Internet", popup_internet, internet_rules),
    ("Popup_RateUs", popup_rateus, rateus_rules),
]
