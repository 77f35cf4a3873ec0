"""The building blocks of the screen templates: the palette, rectangles, nodes, images, texts,
buttons, panels and the shared widgets (gem counter, advertisement button, lock overlay, progress
bar, campaign road, confetti), and {"ref": ...} values that say which component they need.

The layout is for the 1080x1920 portrait canvas; positions are canvas units from the anchor, y up.
"""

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


# Texts the code fills in (with numbers, or an ad's caption): their localised text starts from
# the template's words and takes its key from the code.
CODE_SET_TEXTS = {"LEVEL 1", "LEVEL 5", "LEVEL 10", "LEVEL 1\nCOMPLETED", "LEVEL 1\nFAILED!",
                  "0% Completed!", "Claim x5", "x5", "Claim", "DAILY REWARD"}


def localised(components):
    """Every text with words gets a localised text beside it: keyed by its English words, so the
    language tables can give it in every language, and flipped for right-to-left languages."""
    out = list(components)
    for c in components:
        value = c.get("text", "") if c.get("component") == "Text" else ""
        if not any(ch.isalpha() for ch in value):
            continue
        local = {"component": "Corvix.LocalTextUi", "autoRtl": True}
        if value in CODE_SET_TEXTS:
            local["textbase"] = value
        else:
            local["stringKey"] = value
        out.append(local)
    return out


def node(name, rect_, components=(), children=(), active=True):
    n = {"name": name}
    if not active:
        n["active"] = False
    n["rect"] = rect_
    if components:
        n["components"] = localised(components)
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



def lock_overlay(name, caption, level_text, label_component=None):
    """A locked button's dark face: a lock, what it locks and the level that opens it; the level
    label may carry a component that writes the level itself."""
    label_comps = [text(level_text, 50, YELLOW, 3, 28)]
    if label_component:
        label_comps.append(label_component)
    return node(name, full(), [image((0.22, 0.19, 0.36), sprite=BUTTON, sliced=True)], [
        icon("Lock", "Sprites/UI/lock_icon", at((0, 0.5), (84, 84), (78, 6))),
        node("Caption", rect((0, 0.5), (1, 1), (-170, -6), (55, 0)),
             [text(caption, 36, GREY, 3, 22)]),
        node("Label", rect((0, 0), (1, 0.5), (-170, 0), (55, 14)), label_comps)])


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

