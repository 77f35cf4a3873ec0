"""The reward popup: a reward chest (or a gem amount) on the white panel, the buttons that claim,
buy or use it in one stacked button area below, and a "no, thanks" caption.

The chest is a wooden box with a lid that flies off when it opens; the won item's model rises out
of it on a model stage. Its node paths and positions are shared with the chest's animations
(chest_anims.py), which move them.
"""
import motion
from blocks import (BLUE, BOTTOM, CENTRE, FADE, GREEN, INK, PURPLE, TITLE, TOP, WHITE, Ref,
                    ad_button, at, backdrop_root, button, full, gem_counter, icon, image, label,
                    node, panel, show_hide, text)

# Where the chest stands on the panel, and its box: the body at the bottom, the lid on top of it.
CHEST_SIZE = (440, 400)
BODY_SIZE = (420, 270)  # Sprites/UI/chest_body
LID_SIZE = (440, 220)  # Sprites/UI/chest_lid
# The lid's lower rim, 24 units above the lid's bottom edge (the hasp hangs below it), sits on
# the body 62 units below the body's top, where the body's front begins.
LID_BOTTOM = BODY_SIZE[1] - 62 - 24
# From the chest's centre: its open top, where the glow, the rays and the sparks start, and the
# hint over the closed chest.
OPENING = (0, 40)
HINT = (0, 330)
SPARKS = 8

# The model stage: a model at the stage's origin is drawn at the middle of its rectangle. With a
# vertical view of 30 degrees from 7.5 m the rectangle's height is 4 m of model space, so a 1.8 m
# racer standing on the origin fills most of its upper half and a 2 m trampoline half its width.
# Each item grows to its own scale (the rectangle scales with it) at its own height over the
# chest, so that even scaled the rectangle stays above the button area.
STAGE_SIZE = (600, 600)
STAGE_VIEW = {"fieldOfView": 30, "distance": 7.5}
ITEM_START = (0, 20)  # inside the chest, from the chest's centre
# Reward animation index (ball, character, trampoline) -> (state name, scale, height over the
# chest's centre).
ITEMS = {0: ("Ball", 1.8, 330), 1: ("Character", 1.25, 150), 2: ("Trampoline", 1.45, 200)}

PANEL_Y = 230
PANEL_RECT = at(CENTRE, (920, 1040), (0, PANEL_Y))
CHEST_Y = -270  # on the panel, from its centre
BUTTONS_Y, BUTTONS_HEIGHT = -520, 364
BUTTONS_RECT = at(CENTRE, (700, BUTTONS_HEIGHT), (0, BUTTONS_Y))
BUTTON_SIZE = (680, 170)

# Warm enough to show on the white panel.
GOLD = (1.0, 0.78, 0.25)
AMBER = (1.0, 0.62, 0.12)


def chest():
    """The closed chest as the template shows it; its animator opens it."""
    box = node("Box", at(BOTTOM, CHEST_SIZE, pivot=(0.5, 0)), children=[
        icon("Body", "Sprites/UI/chest_body", at(BOTTOM, BODY_SIZE, pivot=(0.5, 0))),
        node("InnerGlow", at(BOTTOM, (380, 200), (0, BODY_SIZE[1] - 30)),
             [image(GOLD, 0.0, sprite="Sprites/UI/glow")]),
        # The hinge keeps the lid's place; the lid itself flies from there.
        node("LidHinge", at(BOTTOM, LID_SIZE, (0, LID_BOTTOM), pivot=(0.5, 0)), children=[
            icon("Lid", "Sprites/UI/chest_lid", full())])])
    sparks = [scaled(icon("Spark%d" % (i + 1), "Sprites/UI/sparkle", at(CENTRE, (80, 80), OPENING),
                          colour=(1.0, 0.95, 0.7)), 0)
              for i in range(SPARKS)]
    item = node("Item", at(CENTRE, STAGE_SIZE, ITEM_START), [
        dict({"component": "UiModelStage"}, **STAGE_VIEW),
        {"component": "Animator", "controller": "Anims/UI/ChestItem", "unscaledTime": True}])
    return node("Chest", at(CENTRE, CHEST_SIZE, (0, CHEST_Y)), [
        {"component": "Animator", "controller": "Anims/UI/Chest", "unscaledTime": True},
        # The opening clip's "Shake" event rattles the whole chest as the lid bursts off.
        motion.shaker(move=(16, 10, 0), turn=(0, 0, 7), speed=9)], [
        # First child: the won item's model is made under it.
        scaled(item, 0),
        # A wide, faint ray wheel that turns slowly behind everything, closed or open.
        node("SlowRays", at(CENTRE, (1000, 1000), OPENING),
             [image(AMBER, 0.3, sprite="Sprites/UI/rays"), motion.spin(-9)]),
        node("Glow", at(CENTRE, (720, 720), OPENING),
             [image(GOLD, 0.35, sprite="Sprites/UI/glow")]),
        scaled(node("RaysBack", at(CENTRE, (900, 900), OPENING),
                    [image(GOLD, 0.0, sprite="Sprites/UI/rays")]), 0),
        scaled(node("Rays", at(CENTRE, (760, 760), OPENING),
                    [image(AMBER, 0.35, sprite="Sprites/UI/rays")]), 0.85),
        box,
        node("Flash", at(CENTRE, (420, 420), OPENING),
             [image(WHITE, 0.0, sprite="Sprites/UI/glow")]),
        # Over the closed chest, where the item will rise; gone as the chest opens.
        node("Hint", at(CENTRE, (760, 110), HINT), [text("WHAT'S INSIDE?", 64, INK, 4, 36)]),
        node("Sparks", full(), children=sparks)])


def scaled(n, s):
    n["scale"] = {"x": s, "y": s, "z": s}
    return n


def gem_reward():
    """The gem picture of a gem reward, over slowly turning rays; hidden until one is shown."""
    return node("Gem", at(CENTRE, (640, 640), (0, -40)), [
        {"component": "Animation", "clip": "Anims/UI/GemReward", "playAutomatically": True,
         "unscaledTime": True}], [
        node("Rays", at(CENTRE, (680, 680)), [image(AMBER, 0.5, sprite="Sprites/UI/rays")]),
        node("Glow", at(CENTRE, (420, 420)), [image(WHITE, 0.8, sprite="Sprites/UI/glow")]),
        icon("Icon", "Sprites/UI/gem_icon", at(CENTRE, (340, 340)))], active=False)


def buy_button():
    """BUY, a gem and the cost; the cost is the label the code writes."""
    return button("BuyButton", full(), PURPLE, [
        node("Caption", at(CENTRE, (240, 130), (-150, 8)), [text("BUY", 76, WHITE, 5, 44)]),
        icon("Gem", "Sprites/UI/gem_icon", at(CENTRE, (110, 110), (10, 10))),
        node("Cost", at(CENTRE, (240, 130), (190, 8)), [text("150", 76, WHITE, 3, 44)])])


def gleam():
    """A white sheen over a button that comes and goes."""
    return node("Gleam", full((-12, -12)),
                [image(WHITE, 0.0, sprite="Sprites/UI/button_rounded", sliced=True),
                 motion.pulse(WHITE, 0.0, 0.28, speed=1.4)])


def gleaming(n, face=None):
    """The button (or its child `face`) gleams under its caption and icons."""
    target = n if face is None else next(c for c in n["children"] if c["name"] == face)
    target["children"].insert(0, gleam())
    return n


def claim_button():
    """CLAIM, with a gleam that comes and goes over it and a caption that breathes."""
    claim = gleaming(button("ClaimButton", full(), GREEN,
                            [label("CLAIM", 84, fit_min=44, lift=10)], delay=0.2))
    claim["components"].append(motion.juicy())
    claim["children"][1]["components"].append(motion.breathe(1.2, 0.06))
    return claim


def container(name, child):
    """A button's own slot in the button area, shown by the code when the button is needed."""
    return node(name, at(TOP, BUTTON_SIZE), children=[child], active=False)


def popup_reward():
    root = backdrop_root("Popup_Reward", {
        "component": "Popup_Reward",
        "adButton": Ref("Buttons/Ad/AdButton", "AdButton"),
        "claimButton": Ref("Buttons/Claim/ClaimButton", "Button"),
        "useButton": Ref("Buttons/Use/UseButton", "Button"),
        "buyButton": Ref("Buttons/Buy/BuyButton", "Button"),
        "loseIt": Ref("LoseIt", "Button"),
        "buyCostLabel": Ref("Buttons/Buy/BuyButton/Cost", "Text"),
        "gemValueLabel": Ref("Panel/GemValue/Label", "Text"),
        "gem": Ref("Panel/Gem"),
        "gemIndicator": Ref("GemCounter", "UiGemsPresenter"),
        "chest": Ref("Panel/Chest"),
        "chestAnimator": Ref("Panel/Chest", "Animator"),
        "itemAnimator": Ref("Panel/Chest/Item", "Animator")})
    counter = gem_counter()
    counter["active"] = False
    root["children"] = [
        counter,
        panel("Panel", PANEL_RECT, [
            node("Title", at(TOP, (820, 140), (0, -100)), [text("REWARD!", 100, TITLE, 4, 60)]),
            gem_reward(),
            chest(),
            node("GemValue", at(CENTRE, (520, 150), (0, -390)),
                 [image(INK, 0.08, sprite="Sprites/UI/panel_rounded", sliced=True)], [
                node("Label", full((40, 0)), [text("50", 110, INK, 4, 56)])], active=False)]),
        # The code shows the containers it needs; the group stacks the shown ones.
        node("Buttons", BUTTONS_RECT, [
            {"component": "VerticalLayoutGroup", "spacing": 24, "childAlignment": 4,
             "childControlWidth": False, "childControlHeight": False,
             "childForceExpandWidth": False, "childForceExpandHeight": False}], [
            container("Claim", claim_button()),
            container("Use", button("UseButton", full(), BLUE,
                                    [label("USE IT", 84, fit_min=44, lift=10)], delay=0.1)),
            container("Ad", gleaming(ad_button("AdButton", full(), "Buttons/Ad/AdButton", "Claim",
                                                GREEN, delay=0.2), "Watch")),
            container("Buy", buy_button())]),
        # A plain caption on the backdrop, as on the win screen.
        node("LoseIt", at(CENTRE, (520, 160), (0, -780)),
             [image(WHITE, 0.0, raycast=True), {"component": "Button"}, show_hide(FADE, FADE, 0.6)],
             [label("NO, THANKS", 50, fit_min=30, lift=0)], active=False),
    ]
    return root


def rules(table):
    """What the popup's code relies on beyond its references."""
    errors = []
    containers = ["Buttons/Claim", "Buttons/Use", "Buttons/Ad", "Buttons/Buy"]
    for path in containers:
        n = table[path][0]
        if n.get("active", True) or len(n.get("children", [])) != 1:
            errors.append("%s: a button's container is inactive and holds the button alone" % path)
    if "VerticalLayoutGroup" not in [c["component"] for c in table["Buttons"][0]["components"]]:
        errors.append("Buttons: the button area stacks its shown containers")
    first = table["Panel/Chest"][0]["children"][0]
    if first["name"] != "Item" or \
            "UiModelStage" not in [c["component"] for c in first["components"]]:
        errors.append("Panel/Chest: the first child is the item's model stage")
    buttons_top = BUTTONS_Y + BUTTONS_HEIGHT / 2
    for name, size, height in ITEMS.values():
        stage_bottom = PANEL_Y + CHEST_Y + height - STAGE_SIZE[1] / 2 * size
        if stage_bottom < buttons_top:
            errors.append("Panel/Chest/Item: the %s's stage reaches the buttons" % name)
    for path in ("Panel/Gem", "Panel/GemValue", "GemCounter", "LoseIt"):
        if table[path][0].get("active", True):
            errors.append("%s: hidden until the code shows it" % path)
    return errors
