"""Every button of the game's screens clicks: a UiButtonSound goes beside each Button component of
a template, once, wherever the button was made (blocks.py, a popup's own module, a widget), so a
new button needs nothing of its own to sound. The click is played by that component alone; no
screen code plays it.
"""

SOUND = {"component": "UiButtonSound"}


def with_click_sounds(root):
    """Adds the click to every node of `root` that carries a Button and has none; returns it."""
    components = root.get("components", [])
    names = [c.get("component") for c in components]
    if "Button" in names and SOUND["component"] not in names:
        at = names.index("Button") + 1
        root["components"] = components[:at] + [dict(SOUND)] + components[at:]
    for child in root.get("children", []):
        with_click_sounds(child)
    return root
