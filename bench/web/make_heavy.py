#!/usr/bin/env python3
"""Writes heavy.txt, the heavy drawing script of web_bench.py: filled
circles and rectangles, flood fills and long freehand strokes with a large
paintbrush, each in a colour of the palette area, the same on every run."""
import os
import random

r = random.Random(7)
lines = ["# A heavy drawing session (written by make_heavy.py; the same on every run).", "key Return"]
lines += ["key ="] * 10  # a large round paintbrush for the strokes
for i in range(600):
    lines.append(f"click left {r.randrange(300, 630)} {r.randrange(438, 470)}")
    x1, y1, x2, y2 = r.randrange(0, 640), r.randrange(0, 430), r.randrange(0, 640), r.randrange(0, 430)
    kind = i % 4
    if kind == 0:
        lines += ["key Shift+C", f"drag left {x1} {y1} {x2} {y2} 6"]
    elif kind == 1:
        lines += ["key Shift+R", f"drag left {x1} {y1} {x2} {y2} 6"]
    elif kind == 2:
        lines += ["key F", f"click left {x1} {y1}"]
    else:
        lines += ["key Ctrl+D", f"drag left {x1} {y1} {x2} {y2} 40"]
lines += ["idle 2", "close", "key D"]
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "heavy.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
