#!/usr/bin/env python3
"""Measures text in a screenshot (binary PPM) inside a rectangle X Y W H.

text-ink.py ink IMAGE X Y W H
    Prints how many pixels stand out from the rectangle's background (the most common
    brightness) by more than 60 of 255: 0 where nothing is drawn on a plain ground.

text-ink.py caps IMAGE X Y W H
    Prints the height in pixels of the rows that hold such pixels, from the first to the
    last: for a rectangle around one line of capitals, their height.
"""
import os
import sys
from collections import Counter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ppm import read_ppm  # noqa: E402


def brightness_rows(image, x, y, w, h):
    width, height, px = image
    rows = []
    for yy in range(max(0, y), min(height, y + h)):
        row = []
        for xx in range(max(0, x), min(width, x + w)):
            i = 3 * (yy * width + xx)
            row.append((299 * px[i] + 587 * px[i + 1] + 114 * px[i + 2]) // 1000)
        rows.append(row)
    return rows


def main():
    mode, path = sys.argv[1], sys.argv[2]
    x, y, w, h = (int(v) for v in sys.argv[3:7])
    rows = brightness_rows(read_ppm(path), x, y, w, h)
    ground = Counter(v for row in rows for v in row).most_common(1)[0][0]
    inked = [[abs(v - ground) > 60 for v in row] for row in rows]
    if mode == "ink":
        print(sum(sum(row) for row in inked))
    elif mode == "caps":
        marked = [i for i, row in enumerate(inked) if any(row)]
        print(marked[-1] - marked[0] + 1 if marked else 0)
    else:
        sys.exit("unknown mode " + mode)


main()
