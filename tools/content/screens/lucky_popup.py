"""The lucky spin popup: a prize wheel on the white panel under a fixed pointer, the SPIN button,
and once the wheel has stopped, a second spin for an advertisement (with sparkles round it) or
"no, thanks".

The wheel's fields, as the code reads them from where the wheel stopped: with the wheel's z
rotation (localEulerAngles.z, anticlockwise on screen) at 60 * x + 30 degrees, field x is under
the pointer at the top. A point drawn on the wheel `a` degrees clockwise from its top is carried
to `a - z` clockwise from the top; so field x's centre is drawn 30 + 60 * x degrees clockwise from
the top, as Sprites/UI/lucky_wheel paints its fields (field k spanning 60k to 60k + 60):

    field 0 at  30 (upper right): 5 gems
    field 1 at  90 (right):       an item (a ball, a racer or a trampoline)
    field 2 at 150 (lower right): 10 gems
    field 3 at 210 (lower left):  a star, never chosen
    field 4 at 270 (left):        the jackpot (every gem reward above 10)
    field 5 at 330 (upper left):  nothing
"""
import math

from blocks import (CENTRE, FADE, GREEN, INK, TITLE, TOP, WHITE, YELLOW, Ref, ad_button, at,
                    backdrop_root, button, full, gem_counter, icon, image, label, node, panel, rgba,
                    show_hide, text)

FIELDS = 6
FIELD_STEP = 360 / FIELDS
WHEEL_SIZE = 780  # Sprites/UI/lucky_wheel, 800 pixels across its rim
ICON_RADIUS = 232  # from the hub, on the fields between the hub and the rim's bulbs

PANEL_RECT = at(CENTRE, (960, 1100), (0, 260))
WHEEL_Y = -40  # on the panel, from its centre
WHEEL = "Panel/Wheel"
SPINNER = WHEEL + "/Spinner"
BUTTON_Y = -450  # from the screen's centre, under the panel
AD = "AdButton"

GOLD = (1.0, 0.78, 0.25)


def field_angle(x):
    """Where field x's centre is drawn: degrees clockwise from the wheel's top."""
    return FIELD_STEP * x + FIELD_STEP / 2


def stop_rotation(x):
    """The wheel's z rotation that brings field x under the pointer."""
    return field_angle(x)


def on_field(n, x, radius=ICON_RADIUS):
    """`n` placed on field x and turned to face out from the hub, so it stands upright when the
    field is under the pointer."""
    a = math.radians(field_angle(x))
    n["rect"]["position"] = {"x": round(radius * math.sin(a), 2),
                             "y": round(radius * math.cos(a), 2), "z": 0}
    n["rotation"] = {"x": 0, "y": 0, "z": -field_angle(x)}
    return n


def gems(name, amount, x):
    return on_field(node(name, at(CENTRE, (200, 240)), children=[
        icon("Gem", "Sprites/UI/gem_icon", at(CENTRE, (130, 130), (0, 40))),
        node("Amount", at(CENTRE, (200, 110), (0, -64)), [text(amount, 84, WHITE, 4, 44)])]), x)


def jackpot(x):
    """Three gems piled over the word."""
    return on_field(node("Jackpot", at(CENTRE, (240, 240)), children=[
        icon("GemLeft", "Sprites/UI/gem_icon", at(CENTRE, (100, 100), (-46, 14))),
        icon("GemRight", "Sprites/UI/gem_icon", at(CENTRE, (100, 100), (46, 14))),
        icon("GemTop", "Sprites/UI/gem_icon", at(CENTRE, (116, 116), (0, 48))),
        # One line in every language: the field is too narrow for two.
        node("Label", at(CENTRE, (230, 70), (0, -56)),
             [text("JACKPOT", 48, YELLOW, 4, overflow=True)])]),
        x)


def fields():
    return [
        gems("Gems5", "5", 0),
        on_field(icon("Gift", "Sprites/UI/gift_icon", at(CENTRE, (170, 170))), 1),
        gems("Gems10", "10", 2),
        on_field(icon("Star", "Sprites/UI/star_icon", at(CENTRE, (150, 150)), YELLOW), 3),
        jackpot(4),
        on_field(icon("Nothing", "Sprites/UI/close_icon", at(CENTRE, (130, 130)), WHITE, 0.85), 5),
    ]


def spin_sparkles(name, path):
    """Gold sparks thrown off the rim while the wheel turns; they play as the node is shown."""
    renderer = {"component": "Corvix.UiParticleRenderer", "sprite": "Sprites/UI/sparkle",
                "raycastTarget": False, "spriteSize": {"x": 56, "y": 56},
                "sizeOverLife": {"mode": 1, "curveMultiplier": 1, "curveMax": {"keys": [
                    {"time": 0, "value": 0.3, "inTangent": 0, "outTangent": 0},
                    {"time": 0.3, "value": 1, "inTangent": 0, "outTangent": 0},
                    {"time": 1, "value": 0, "inTangent": 0, "outTangent": 0}]}},
                "rotateOverLife": {"mode": 3, "constantMin": -360, "constantMax": 360}}
    emitter = {"component": "Corvix.UiParticleEmitter",
               "particleRenderer": Ref(path, "Corvix.UiParticleRenderer"),
               "playOnAwake": True, "duration": 2, "loop": True,
               "startLifetime": {"mode": 3, "constantMin": 0.4, "constantMax": 0.8},
               "startSpeed": {"mode": 3, "constantMin": 120, "constantMax": 320},
               "startSize": {"mode": 3, "constantMin": 0.6, "constantMax": 1.2},
               "startColor": {"mode": 4, "gradientMax": {"colorKeys": [
                   {"color": rgba(YELLOW), "time": 0}, {"color": rgba(GOLD), "time": 1}],
                   "mode": 0}},
               "rateOverTime": 40, "emitShape": 1, "emitShapeCircle": {"x": 0, "y": 0, "z": 0.97},
               "emitFrom": 1}
    return node(name, full(), [renderer, emitter], active=False)


def ad_sparkles(name, rect_, path):
    """Twinkles along the advertisement button's edge; the code plays them with the button."""
    renderer = {"component": "Corvix.UiParticleRenderer", "sprite": "Sprites/UI/sparkle",
                "raycastTarget": False, "spriteSize": {"x": 44, "y": 44},
                "sizeOverLife": {"mode": 1, "curveMultiplier": 1, "curveMax": {"keys": [
                    {"time": 0, "value": 0, "inTangent": 0, "outTangent": 0},
                    {"time": 0.35, "value": 1, "inTangent": 0, "outTangent": 0},
                    {"time": 1, "value": 0, "inTangent": 0, "outTangent": 0}]}},
                "rotateOverLife": {"mode": 3, "constantMin": -120, "constantMax": 120}}
    emitter = {"component": "Corvix.UiParticleEmitter",
               "particleRenderer": Ref(path, "Corvix.UiParticleRenderer"),
               "playOnAwake": False, "duration": 2, "loop": True,
               "startLifetime": {"mode": 3, "constantMin": 0.7, "constantMax": 1.3},
               "startSpeed": {"mode": 3, "constantMin": 10, "constantMax": 45},
               "startSize": {"mode": 3, "constantMin": 0.6, "constantMax": 1.4},
               "startColor": {"mode": 4, "gradientMax": {"colorKeys": [
                   {"color": rgba(YELLOW), "time": 0}, {"color": rgba(WHITE), "time": 1}],
                   "mode": 0}},
               "rateOverTime": 30, "bursts": [{"x": 0, "y": 12, "z": 16}],
               "emitShape": 0, "emitFrom": 1}
    return node(name, rect_, [renderer, emitter])


def wheel():
    """The turning wheel with its fields, the sparks of a spin, and the pointer over the top."""
    return node("Wheel", at(CENTRE, (WHEEL_SIZE, WHEEL_SIZE), (0, WHEEL_Y)), children=[
        node("Shadow", full((-24, -24), (0, -14)), [image(INK, 0.18, sprite="Sprites/UI/circle")]),
        # Turned about its centre by the code.
        node("Spinner", full(), [image(sprite="Sprites/UI/lucky_wheel")], fields()),
        spin_sparkles("Sparkles", WHEEL + "/Sparkles"),
        icon("Pointer", "Sprites/UI/wheel_pointer", at(TOP, (110, 138), (0, -4)))])


def popup_lucky_spin():
    root = backdrop_root("Popup_Lucky_Spin", {
        "component": "Popup_Lucky_Spin",
        "spinButton": Ref("SpinButton", "Button"),
        "adButton": Ref(AD, "AdButton"),
        "loseButton": Ref("NoThanksButton", "Button"),
        "adButtonParticle": Ref("AdSparkles", "Corvix.UiParticleEmitter"),
        "luckySpinParticles": Ref(WHEEL + "/Sparkles"),
        "luckySpinner": Ref(SPINNER),
        "spinSpeed": 720, "spinFastDuration": 1.5, "dampingFactor": 0.4, "minSpeed": 15,
        "playSoundOverAngle": FIELD_STEP})
    ad = ad_button(AD, at(CENTRE, (660, 190), (0, BUTTON_Y)), AD, "SPIN\nAGAIN", GREEN)
    ad["active"] = False
    root["children"] = [
        gem_counter(),
        panel("Panel", PANEL_RECT, [
            node("Title", at(TOP, (820, 130), (0, -95)), [text("LUCKY SPIN", 96, TITLE, 4, 56)]),
            wheel()]),
        button("SpinButton", at(CENTRE, (600, 190), (0, BUTTON_Y)), GREEN,
               [label("SPIN", 100, fit_min=56, lift=10)], delay=0.2),
        ad,
        ad_sparkles("AdSparkles", at(CENTRE, (700, 230), (0, BUTTON_Y)), "AdSparkles"),
        node("NoThanksButton", at(CENTRE, (520, 160), (0, BUTTON_Y - 180)),
             [image(WHITE, 0.0, raycast=True), {"component": "Button"}, show_hide(FADE, FADE, 0.6)],
             [label("NO, THANKS", 50, fit_min=30, lift=0)], active=False),
    ]
    return root


def rules(table):
    """What the popup's code relies on beyond its references."""
    errors = []
    for path in (AD, "NoThanksButton", WHEEL + "/Sparkles"):
        if table[path][0].get("active", True):
            errors.append("%s: hidden until the code shows it" % path)
    if not table["SpinButton"][0].get("active", True):
        errors.append("SpinButton: shown when the popup opens")
    emitter = [c for c in table["AdSparkles"][0]["components"]
               if c["component"] == "Corvix.UiParticleEmitter"][0]
    if emitter["playOnAwake"]:
        errors.append("AdSparkles: played by the code with the advertisement button")
    spinner = table[SPINNER][0]
    r = spinner["rect"]
    if r["pivot"] != {"x": 0.5, "y": 0.5} or "rotation" in spinner:
        errors.append("%s: turns about its centre from no rotation" % SPINNER)
    # Each field's art on its own field, upright at the pointer.
    for i, child in enumerate(spinner.get("children", [])):
        p = child["rect"]["position"]
        drawn = math.degrees(math.atan2(p["x"], p["y"])) % 360
        if abs(drawn - field_angle(i)) > 0.5 or \
                abs((child["rotation"]["z"] + stop_rotation(i)) % 360) > 0.5:
            errors.append("%s/%s: not on field %d" % (SPINNER, child["name"], i))
    return errors
