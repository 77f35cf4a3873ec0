#!/usr/bin/env python3
"""Draws the balance lab's difficulty curve: win rate and median game seconds per level, one
line per skill, campaign levels then challenges. Called by kel-balance --plot:

  plot.py CURVE.csv OUT.svg|OUT.png

CURVE.csv has the columns mode, level, skill, runs, win_rate, median_seconds.
"""
import csv
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

# Text stays text in an SVG: far smaller than every glyph drawn as a path.
plt.rcParams["svg.fonttype"] = "none"
plt.rcParams["svg.hashsalt"] = "kel-balance"


def main(source, out):
    rows = list(csv.DictReader(open(source, newline="")))
    keys = []
    for r in rows:
        key = (r["mode"], int(r["level"]))
        if key not in keys:
            keys.append(key)
    keys.sort(key=lambda k: (k[0] != "campaign", k[1]))
    x_of = {k: i for i, k in enumerate(keys)}
    labels = [str(n) if mode == "campaign" else f"C{n}" for mode, n in keys]
    skills = []
    for r in rows:
        if r["skill"] not in skills:
            skills.append(r["skill"])

    fig, (win, time) = plt.subplots(2, 1, figsize=(10, 6), sharex=True)
    for skill in skills:
        for mode in ("campaign", "challenge"):
            mine = sorted((x_of[(r["mode"], int(r["level"]))], float(r["win_rate"]),
                           float(r["median_seconds"]))
                          for r in rows if r["skill"] == skill and r["mode"] == mode)
            if not mine:
                continue
            xs = [m[0] for m in mine]
            label = skill if mode == "campaign" or not any(
                r["mode"] == "campaign" and r["skill"] == skill for r in rows) else None
            line, = win.plot(xs, [100 * m[1] for m in mine], label=label,
                             color=colour(skills, skill))
            time.plot(xs, [m[2] for m in mine], color=line.get_color())
    for axis in (win, time):
        # Few lines and no tick marks along the levels keep the file small.
        axis.grid(axis="y", alpha=0.3)
        axis.tick_params(axis="x", length=0)
        if any(m == "challenge" for m, _n in keys) and any(m == "campaign" for m, _n in keys):
            first = min(x for (m, _n), x in x_of.items() if m == "challenge")
            axis.axvline(first - 0.5, color="grey", linestyle="--", linewidth=0.8)
    win.set_ylabel("win rate (%)")
    win.set_ylim(-3, 103)
    win.legend(loc="lower left", fontsize="small")
    time.set_ylabel("median game seconds")
    time.set_xticks(range(len(labels)))
    time.set_xticklabels(labels, fontsize="x-small")
    modes = {m for m, _n in keys}
    time.set_xlabel("campaign level, then challenge" if len(modes) == 2 else
                    "challenge" if "challenge" in modes else "campaign level")
    fig.tight_layout()
    fig.savefig(out, metadata={"Date": None} if out.endswith(".svg") else None)


def colour(skills, skill):
    palette = ["#2a9d8f", "#e9c46a", "#e76f51", "#264653", "#8e7dbe", "#6a994e"]
    return palette[skills.index(skill) % len(palette)]


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
