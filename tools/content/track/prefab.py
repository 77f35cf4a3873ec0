"""Prefab nodes for the track generator: a small tree of named objects that writes itself as
prefab JSON and can tell where its colliders sit (for the throw check in aim.py).

Colliders are only ever placed under translated and scaled parents, never rotated ones, so their
boxes stay axis aligned in the segment's frame; `Node.collider_boxes` checks that.
"""
import json
import math

# Physics layers (resources/Configs/Physics.json).
DEFAULT, GROUND, BALL, BASKET, PLAYER, TRIGGER = 0, 8, 9, 10, 11, 12
BLOCK, DYNAMITE, GLASS, DEATH_ZONE, REWARD, GEM = 13, 14, 15, 16, 17, 18

# Rigidbody constraint bits: every position and rotation axis frozen.
FREEZE_ALL = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4) | (1 << 5) | (1 << 6)


def _num(v):
    v = round(float(v), 3)
    return 0 if v == 0 else (int(v) if v == int(v) else v)


def vec(x, y, z):
    return {"x": _num(x), "y": _num(y), "z": _num(z)}


def rgba(c):
    r, g, b = c[:3]
    a = c[3] if len(c) > 3 else 1.0
    return {"r": _num(r), "g": _num(g), "b": _num(b), "a": _num(a)}


def ref(path):
    return {"ref": path}


# ---- components ------------------------------------------------------------------------------

def mesh(shape, color, lit=True, transparent=None):
    material = {"color": rgba(color), "lit": lit}
    if transparent is None:
        transparent = len(color) > 3 and color[3] < 1.0
    if transparent:
        material["transparent"] = True
    return {"component": "MeshRenderer", "mesh": shape, "material": material}


def box_collider(size=(1, 1, 1), center=(0, 0, 0), trigger=False):
    c = {"component": "BoxCollider", "size": vec(*size)}
    if any(center):
        c["center"] = vec(*center)
    if trigger:
        c["isTrigger"] = True
    return c


def sphere_collider(radius, trigger=False):
    c = {"component": "SphereCollider", "radius": _num(radius)}
    if trigger:
        c["isTrigger"] = True
    return c


def frozen_body():
    """A block waits frozen in place; a ball's hit frees it (the game throws it away)."""
    return {"component": "Rigidbody", "mass": 1, "useGravity": True, "constraints": FREEZE_ALL}


# ---- nodes -----------------------------------------------------------------------------------

class Node:
    def __init__(self, name, pos=(0, 0, 0), scale=None, rot=None, comps=(), children=(),
                 layer=None, active=None):
        self.name = name
        self.pos = tuple(pos)
        self.scale = tuple(scale) if scale is not None else None
        self.rot = tuple(rot) if rot is not None else None
        self.comps = list(comps)
        self.children = [c for c in children if c is not None]
        self.layer = layer
        self.active = active

    def add(self, *children):
        self.children.extend(c for c in children if c is not None)
        return self

    def to_json(self):
        out = {"name": self.name}
        if self.layer is not None:
            out["layer"] = self.layer
        if self.active is not None:
            out["active"] = self.active
        out["position"] = vec(*self.pos)
        if self.rot is not None and any(self.rot):
            out["rotation"] = vec(*self.rot)
        if self.scale is not None and self.scale != (1, 1, 1):
            out["scale"] = vec(*self.scale)
        if self.comps:
            out["components"] = self.comps
        if self.children:
            out["children"] = [c.to_json() for c in self.children]
        return out

    def find(self, path):
        node = self
        for part in path.split("/"):
            node = next((c for c in node.children if c.name == part), None)
            if node is None:
                raise KeyError(path)
        return node

    def renderers(self):
        own = sum(1 for c in self.comps if c.get("component") == "MeshRenderer")
        return own + sum(c.renderers() for c in self.children)

    def walk(self, origin=(0, 0, 0), scale=(1, 1, 1), rotated=False, path=""):
        """Yields (node, world origin, world scale, under a rotation, path) for the subtree."""
        here = tuple(o + p * s for o, p, s in zip(origin, self.pos, scale))
        own = self.scale or (1, 1, 1)
        world_scale = tuple(a * b for a, b in zip(scale, own))
        turned = rotated or (self.rot is not None and any(self.rot))
        yield self, here, world_scale, turned, path
        for c in self.children:
            yield from c.walk(here, world_scale, turned, (path + "/" if path else "") + c.name)

    def collider_boxes(self, origin=(0, 0, 0)):
        """World boxes of every collider below: (kind, layer, (min xyz), (max xyz), node, path);
        spheres come as kind "sphere" with the radius in the max slot."""
        out = []
        for node, here, scale, turned, path in self.walk(origin):
            layer = node.layer if node.layer is not None else DEFAULT  # layers do not inherit
            for c in node.comps:
                kind = c.get("component")
                if kind not in ("BoxCollider", "SphereCollider"):
                    continue
                if turned:
                    raise ValueError(f"collider under a rotated object: {path}")
                centre = c.get("center", {"x": 0, "y": 0, "z": 0})
                mid = tuple(h + centre[k] * s for h, k, s in zip(here, "xyz", scale))
                if kind == "BoxCollider":
                    size = c["size"]
                    half = tuple(abs(size[k] * s) / 2 for k, s in zip("xyz", scale))
                    lo = tuple(m - h for m, h in zip(mid, half))
                    hi = tuple(m + h for m, h in zip(mid, half))
                    out.append(("trigger" if c.get("isTrigger") else "box", layer, lo, hi, node,
                                path))
                else:
                    radius = c["radius"] * max(abs(s) for s in scale)
                    out.append(("sphere", layer, mid, (radius,) * 3, node, path))
        return out


def write_prefab(path, root):
    with open(path, "w") as f:
        json.dump(root.to_json(), f, indent=1)
        f.write("\n")


# ---- shapes built from the procedural meshes ------------------------------------------------

def block(name, pos, size, color, comps=(), children=(), layer=None, shape="box", rot=None):
    """A mesh of `shape` scaled to `size` (a box is 1 x 1 x 1)."""
    return Node(name, pos, size, rot, [mesh(shape, color)] + list(comps), children, layer)


def cylinder(name, base, height, radius, color, segments=10, comps=(), layer=None):
    """An upright cylinder standing on `base`."""
    x, y, z = base
    return Node(name, (x, y + height / 2, z), (radius * 2, height / 2, radius * 2), None,
                [mesh(f"cylinder:{segments}", color)] + list(comps), (), layer)


def rod(name, a, b, radius, color, segments=8):
    """A cylinder from point a to point b (visual only: it is rotated)."""
    ax, ay, az = a
    bx, by, bz = b
    dx, dy, dz = bx - ax, by - ay, bz - az
    length = math.sqrt(dx * dx + dy * dy + dz * dz)
    # The cylinder's axis is +y: tip it over about x, then turn it about y (yaw).
    pitch = math.degrees(math.atan2(math.sqrt(dx * dx + dz * dz), dy))
    yaw = math.degrees(math.atan2(dx, dz))
    mid = ((ax + bx) / 2, (ay + by) / 2, (az + bz) / 2)
    return Node(name, mid, None, (0, yaw, 0), [], [
        Node("Piece", (0, 0, 0), (radius * 2, length / 2, radius * 2), (pitch, 0, 0),
             [mesh(f"cylinder:{segments}", color)])])
