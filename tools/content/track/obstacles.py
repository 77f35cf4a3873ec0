"""What stands between a racer and its basket: block walls, glass panes and dynamite, in columns
two metres wide centred on the lanes of two and four racers (x = -3, -1, 1, 3); a lone racer
(x = 0) throws along the seam and hits both middle columns at once. Each row floats across the
height band the scoring throws pass through there, every piece held up by its own balloon:
nothing spans the lanes, so a racer flying on through its cleared lane meets nothing.
"""
from prefab import BLOCK, DYNAMITE, GLASS, Node, box_collider, frozen_body, mesh, ref

COLUMNS = (-3.0, -1.0, 1.0, 3.0)
COLUMN_W = 1.9
DEPTH = {"block": 0.4, "glass": 0.12, "dynamite": 0.3}

GLASS_STAGES = [
    ("Intact", (0.45, 0.78, 1.0, 0.5)),
    ("Cracked", (0.66, 0.86, 1.0, 0.62)),
    ("Shattered", (0.86, 0.94, 1.0, 0.75)),
]


def balloon(color, top):
    """The balloon that holds an obstacle up, sitting on its top; a child of the obstacle, so it
    goes with it when the obstacle is knocked away, broken or blown up."""
    return Node("Balloon", (0, top + 0.42, 0), (0.62, 0.78, 0.62), None,
                [mesh("sphere:12x8", color)])


def row_nodes(index, kind, z, lo, hi, colors):
    """One row of `kind` at depth z covering heights lo..hi, each piece held up by a balloon."""
    name = f"Row_{index}"
    row = Node(name, (0, 0, z))
    height = hi - lo
    mid = (lo + hi) / 2
    d = DEPTH[kind]
    for i, x in enumerate(COLUMNS):
        tint = colors["balloons"][(i + index) % len(colors["balloons"])]
        if kind == "block":
            color = colors["blocks"][(i + index) % len(colors["blocks"])]
            # Scaled in its own child, so the balloon on the block keeps its shape.
            row.add(Node(f"Block_{i}", (x, mid, 0), None, None, [
                box_collider((COLUMN_W, height, d)), frozen_body()], children=[
                Node("Crate", (0, 0, 0), (COLUMN_W, height, d), None, [mesh("box", color)]),
                balloon(tint, height / 2),
            ], layer=BLOCK))
        elif kind == "glass":
            pane = Node(f"Glass_{i}", (x, mid, 0), None, None, [
                box_collider((COLUMN_W, height, d)),
                {"component": "Glass",
                 "visuals": [ref(f"Obstacles/{name}/Glass_{i}/{stage}")
                             for stage, _ in GLASS_STAGES]},
            ], layer=GLASS)
            for k, (stage, color) in enumerate(GLASS_STAGES):
                visual = Node(stage, (0, 0, 0), active=(k == 0))
                # Each stage whiter and more askew than the one before.
                visual.add(Node("Pane", (0, 0, 0), (COLUMN_W - 0.04 * k, height - 0.08 * k, d),
                                (0, 3 * k, 2.5 * k * (-1) ** i), [mesh("box", color)]))
                pane.add(visual)
            pane.add(balloon(tint, height / 2))
            row.add(pane)
        else:
            # A giant dynamite stick standing in the column, its fuse on top.
            row.add(Node(f"Dynamite_{i}", (x, mid, 0), None, None, [
                box_collider((1.1, height, d)),
                {"component": "Dynamite"},
            ], layer=DYNAMITE, children=[
                Node("Stick", (0, 0, 0), (1.0, height / 2, 0.5), None,
                     [mesh("cylinder:12", (0.9, 0.12, 0.1))]),
                Node("Fuse", (0, height / 2 + 0.15, 0), (0.08, 0.15, 0.08), None,
                     [mesh("cylinder:6", (0.25, 0.2, 0.15))]),
                balloon(tint, height / 2 + 0.3),
            ]))
    return row
