"""Spline paths as prefab nodes for the UI: control points in a parent's plane, with the curve's
length worked out the way the game's splines sample it, so followers can be spread along it.

A point's tangent is its object's forward axis and its roll its up axis. In a UI plane the tangent
must lie in the plane and up face the viewer, so each point is three nested objects: turned about
z by the tangent's angle, then a quarter about y (forward onto x), then a quarter back about z (up
toward the viewer); the last carries the SplinePoint. A follower turned along such a path shows a
picture through a child turned a quarter about x, whose up then points along the path.
"""
import math


def rect_at(size=(1, 1), position=(0, 0)):
    return {"anchorMin": {"x": 0.5, "y": 0.5}, "anchorMax": {"x": 0.5, "y": 0.5},
            "pivot": {"x": 0.5, "y": 0.5}, "size": {"x": size[0], "y": size[1]},
            "position": {"x": position[0], "y": position[1], "z": 0}}


def euler(x=0, y=0, z=0):
    return {"x": x, "y": y, "z": z}


def control_point(name, position, degrees):
    """A control point at `position` whose tangent points `degrees` anticlockwise from +x."""
    return {"name": name, "rect": rect_at(position=position), "rotation": euler(z=degrees),
            "children": [
                {"name": "Yaw", "rect": rect_at(), "rotation": euler(y=90), "children": [
                    {"name": "Point", "rect": rect_at(), "rotation": euler(z=-90),
                     "components": [{"component": "Corvix.Spline.SplinePoint"}]}]}]}


def facing_picture(children):
    """The child of a follower that faces the viewer again, its up along the path."""
    return {"name": "Picture", "rect": rect_at(), "rotation": euler(x=90), "children": children}


def _bezier(t, p0, p1, p2, p3):
    u = 1 - t
    return tuple(u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d
                 for a, b, c, d in zip(p0, p1, p2, p3))


def path_length(points):
    """The arc length of an automatic spline through `points` [(x, y, degrees)], as built."""
    total = 0.0
    for (x0, y0, a0), (x1, y1, a1) in zip(points, points[1:]):
        f0 = (math.cos(math.radians(a0)), math.sin(math.radians(a0)))
        f1 = (math.cos(math.radians(a1)), math.sin(math.radians(a1)))
        d = math.hypot(x1 - x0, y1 - y0)
        k = -(f0[0] * f1[0] + f0[1] * f1[1]) * 0.5 + 0.5
        count = max(2, int(round(d * ((d + 30) / (d + 0.1) * 0.3) * (k * 0.75 + 1))))
        tangent = d * (k * 0.5 + 0.25)
        p0, p3 = (x0, y0), (x1, y1)
        p1 = (x0 + f0[0] * tangent, y0 + f0[1] * tangent)
        p2 = (x1 - f1[0] * tangent, y1 - f1[1] * tangent)
        parts = count - 1
        last = p0
        for i in range(1, parts + 1):
            p = _bezier(i / parts, p0, p1, p2, p3)
            total += math.hypot(p[0] - last[0], p[1] - last[1])
            last = p
    return total


def spline(name, rect_, points, extra_children=()):
    """A path object with its control points [(x, y, degrees)] and other children after them."""
    return {"name": name, "rect": rect_,
            "components": [{"component": "Corvix.Spline.Spline", "auto": True}],
            "children": [control_point("P%d" % i, (x, y), a) for i, (x, y, a) in enumerate(points)]
            + list(extra_children)}


def mover(name, path_ref, speed, picture_children, turn=True):
    """A follower of the path at `path_ref` (relative to the prefab root); turned along the path
    its picture needs the facing child, unturned it faces the viewer as it is."""
    return {"name": name, "rect": rect_at(),
            "components": [{"component": "Corvix.AutoMoveOnPath", "path": {"ref": path_ref},
                            "speed": speed, "lookAtPathDirection": turn}],
            "children": [facing_picture(picture_children)] if turn else list(picture_children)}


def marker(name, path_ref, distance, picture_children):
    """Sits at `distance` along the path (a TestSpline), facing along it."""
    return {"name": name, "rect": rect_at(),
            "components": [{"component": "Corvix.Spline.TestSpline", "spline": {"ref": path_ref},
                            "distance": distance}],
            "children": [facing_picture(picture_children)]}
