"""Purchases left unfinished: the main menu's pending-purchase button (a gem on a bright button
with its caption under it, hidden until the store reports a purchase that needs the player) and
the popup it opens, whose one button closes it and lets the game complete what was paid.
"""
from blocks import (BOTTOM, DARK, FADE, GREEN, INK, PANEL, POP, SLIDE_DOWN, TITLE, TOP, WHITE,
                    YELLOW, Ref, at, backdrop_root, button, full, icon, image, label, node, panel,
                    show_hide, text)

TITLE_TEXT = "Pending Purchase"
DESCRIPTION = ("You may have a purchase that has not been completed yet. press countinue to check "
               "purchase status.")


def pending_purchase_button(name, rect_, delay=0.0):
    """A holder that keeps checking while the button below it is hidden."""
    size = rect_["size"]["x"]
    face = button("Button", full(), YELLOW, [
        icon("Gem", "Sprites/UI/gem_icon", at((0.5, 0.5), (size - 40, size - 40), (0, 6))),
        # Under the button, on a dark pill so it reads over the level behind the menu.
        node("Plate", at((0.5, 0), (210, 64), (0, -8), pivot=(0.5, 1)),
             [image(DARK, 0.7, sprite=PANEL, sliced=True)], [
            node("Label", full((16, 6), (0, 1)), [text("PURCHASE", 32, WHITE, 4, 18)])])],
        show=(SLIDE_DOWN, FADE), delay=delay, active=False)
    return node(name, rect_, [
        {"component": "UiPendingPurchaseButton", "button": Ref(name + "/Button", "Button")}],
        [face])


def popup_purchase():
    root = backdrop_root("Popup_Purchase", {
        "component": "Infrastructure.Popup_Purchase",
        "title": Ref("Panel/Title", "Text"),
        "description": Ref("Panel/Description", "Text"),
        "closeButton": Ref("Panel/CloseButton", "Button"),
        "closeButtonLabel": Ref("Panel/CloseButton/Label", "Text")})
    root["children"] = [
        panel("Panel", at((0.5, 0.5), (880, 860)), [
            node("Badge", at(TOP, (200, 200), (0, 0)),
                 [image(YELLOW, sprite="Sprites/UI/circle")], [
                node("Ring", full(), [image(WHITE, sprite="Sprites/UI/ring")]),
                icon("Icon", "Sprites/UI/gem_icon", full((50, 50), (0, 4)))]),
            node("Title", at(TOP, (800, 130), (0, -190)), [text(TITLE_TEXT, 84, TITLE, 4, 44)]),
            node("Description", at(TOP, (760, 300), (0, -420)),
                 [text(DESCRIPTION, 54, INK, 4, 30)]),
            button("CloseButton", at(BOTTOM, (600, 160), (0, 130)), GREEN,
                   [label("CONTINUE", 72, fit_min=40)], show=(POP, FADE), delay=0.15)])]
    return root


def menu_rules(table):
    """The button starts hidden (the check shows it), under a holder that stays active."""
    errors = []
    holder, _ = table["PendingPurchase"]
    if holder.get("active") is False:
        errors.append("PendingPurchase: the holder must stay active")
    face, _ = table["PendingPurchase/Button"]
    if face.get("active") is not False:
        errors.append("PendingPurchase/Button: must start hidden")
    return errors
