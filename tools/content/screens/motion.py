"""The motion widgets and juicy controls as template components: turning rays, a chest that shakes
when a clip says so, breathing captions, pulsing colours and juicy buttons, with the curves they
play. The screens and the gallery place them; this module only says how each one is set up.

Curves are {"keys": [...], "postWrapMode": n} with wrap modes 2 loop, 8 clamp forever.
"""
import math

LOOP, CLAMP = 2, 8


def keys(points, wrap=LOOP, smooth=True):
    """A curve through (time, value) points; smooth keys take their slope from the neighbours
    (a loop's ends share theirs), others are straight segments."""
    out = []
    n = len(points)
    for i, (t, v) in enumerate(points):
        if smooth:
            if 0 < i < n - 1:
                (t0, v0), (t1, v1) = points[i - 1], points[i + 1]
            elif wrap == LOOP and n > 2:
                (t0, v0), (t1, v1) = points[-2], points[1]
                t0 -= points[-1][0]
            else:
                (t0, v0), (t1, v1) = (t, v), (t, v)
            slope = (v1 - v0) / (t1 - t0) if t1 != t0 else 0.0
            tin = tout = slope
        else:
            tin = (v - points[i - 1][1]) / (t - points[i - 1][0]) if i > 0 else 0.0
            tout = (points[i + 1][1] - v) / (points[i + 1][0] - t) if i + 1 < n else 0.0
            if i == 0:
                tin = tout
            if i == n - 1:
                tout = tin
        out.append({"time": round(t, 4), "value": round(v, 4), "inTangent": round(tin, 4),
                    "outTangent": round(tout, 4)})
    return {"keys": out, "postWrapMode": wrap}


def flat(wrap=LOOP):
    return keys([(0, 0), (1, 0)], wrap, smooth=False)


def wave(period, amplitude, mean=0.0):
    """One sine period, sampled in quarters, looped."""
    pts = [(period * q / 4, mean + amplitude * math.sin(math.pi / 2 * q)) for q in range(5)]
    return keys(pts, LOOP)


def spin(degrees_per_second):
    """Turns about z for ever, by the given speed (an additive turn)."""
    constant = keys([(0, degrees_per_second), (1, degrees_per_second)], LOOP, smooth=False)
    return {"component": "Corvix.AutoRotateAlways", "additive": True,
            "rangeX": flat(), "rangeY": flat(), "rangeZ": constant}


def breathe(period, amount, delay=0.0):
    """The local scale swells by `amount` and back, every `period` seconds."""
    pts = [(0, 0), (delay, 0)] if delay else [(0, 0)]
    pts += [(delay + period / 2, amount), (delay + period, 0)]
    curve = keys(pts, LOOP)
    return {"component": "Corvix.AutoScaleAlways", "rangeX": curve, "rangeY": curve,
            "rangeZ": flat()}


def bob(period, height):
    """A UI element floats up and down by `height`."""
    return {"component": "Corvix.UiAutoMove", "rangeX": flat(), "rangeY": wave(period, height),
            "rangeZ": flat()}


def colour(rgb, alpha):
    return {"r": rgb[0], "g": rgb[1], "b": rgb[2], "a": alpha}


def pulse(rgb, low, high, speed=1.0, copy=2):
    """The graphic's alpha (copy 2) or colour (copy 1) goes from low to high and back."""
    gradient = {"colorKeys": [{"color": colour(rgb, 1), "time": 0}, {"color": colour(rgb, 1),
                                                                      "time": 1}],
                "alphaKeys": [{"alpha": low, "time": 0}, {"alpha": high, "time": 1}], "mode": 0}
    return {"component": "Corvix.UiColorAnimation", "animationMode": 0, "copyMode": copy,
            "speed": speed, "color": {"mode": 1, "gradientMax": gradient}}


def colour_cycle(colours, speed):
    """The graphic's colour runs through `colours` in a loop (alpha kept)."""
    n = len(colours)
    gradient = {"colorKeys": [{"color": colour(c, 1), "time": round(i / (n - 1), 4)}
                              for i, c in enumerate(colours)],
                "alphaKeys": [{"alpha": 1, "time": 0}, {"alpha": 1, "time": 1}], "mode": 0}
    return {"component": "Corvix.UiColorAnimation", "animationMode": 1, "copyMode": 1,
            "speed": speed, "color": {"mode": 1, "gradientMax": gradient}}


def shaker(move=(0, 0, 0), turn=(0, 0, 0), scale=(0, 0, 0), perlin=False, speed=8):
    def v(t):
        return {"x": t[0], "y": t[1], "z": t[2]}
    return {"component": "Corvix.Shaker", "mode": 1 if perlin else 0, "speed": speed,
            "moveRange": v(move), "rotateRange": v(turn), "scaleRange": v(scale)}


def ui_shaker(size, perlin=False, speed=8):
    return {"component": "Corvix.UiShaker", "mode": 1 if perlin else 0, "speed": speed,
            "sizeRange": {"x": size[0], "y": size[1]}}


def shake_event(time, seconds):
    """A clip event that shakes the animated object's shakers."""
    return {"time": time, "function": "Shake", "stringParameter": "", "floatParameter": seconds,
            "intParameter": 0}


def juicy():
    """A juicy button: the button, its caption and its sparkles are found on the object."""
    return {"component": "Corvix.UiJuicyButton"}


def fade_group():
    """The group a juicy button fades through when it cannot be used."""
    return {"component": "CanvasGroup"}


def timer(calls, start_delay, interval, repeat=True):
    """An event timer whose event makes the given calls: (path, call, argument)."""
    return {"component": "Corvix.EventTimer", "startDelay": start_delay, "interval": interval,
            "repeat": repeat,
            "targetEvent": {"calls": [{"target": {"ref": p}, "call": c, "argument": a}
                                      for p, c, a in calls]}}
