"""The promotion popup: another game's video over the whole screen, a small "AD" tag, the
close button top right (the code hides it for the first seconds) and a bright INSTALL button
along the bottom, over a black backdrop that takes the taps behind it.

The video's frames go into the Viewport's RawImage once the player has prepared them; until then
it stays black, as the backdrop is.
"""
from blocks import (BOTTOM, FADE, GREEN, TOP_LEFT, TOP_RIGHT, WHITE, Ref, at, button, full, icon, image,
                    label, node, rgba, show_hide, text)

BLACK = (0.0, 0.0, 0.0)


def popup_crossads():
    return {
        "name": "Popup_CrossAds", "rect": full(),
        "components": [
            {"component": "Infrastructure.CrossAd.Popup_CrossAds",
             "closeButton": Ref("CloseButton", "Button"),
             "videoPlayer": Ref("Viewport", "VideoPlayer"),
             "viewport": Ref("Viewport", "RawImage"),
             "installButton": Ref("InstallButton", "Button")},
            image(BLACK, 1.0, raycast=True),
            show_hide(FADE, FADE)],
        "children": [
            # 9:16 like the canvas: the video fills the screen.
            node("Viewport", full(), [
                {"component": "RawImage", "color": rgba(BLACK), "raycastTarget": False},
                {"component": "VideoPlayer", "isLooping": False}]),
            node("AdTag", at(TOP_LEFT, (120, 64), (100, -80)), [image(BLACK, 0.55)], [
                node("Label", full(), [text("AD", 40, WHITE, 4)])]),
            button("CloseButton", at(TOP_RIGHT, (160, 160), (-90, -90)), (0.2, 0.2, 0.25), [
                icon("Icon", "Sprites/UI/close_icon", full((40, 40)))], show=None),
            button("InstallButton", at(BOTTOM, (640, 180), (0, 230)), GREEN,
                   [label("INSTALL", 84, fit_min=48, lift=10)], delay=0.3),
        ],
    }


def rules(table):
    """The close button starts shown: the popup itself hides it, so a template that hides it
    cannot keep a player from closing when the code changes."""
    errors = []
    if table["CloseButton"][0].get("active", True) is False:
        errors.append("CloseButton must start active")
    return errors
