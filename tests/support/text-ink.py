#!/usr/bin/env python3
"""Measures text in a screenshot (binary PPM) inside a rectangle X Y W H.

text-ink.py ink IMAGE X Y W H
    Prints how many pixels stand out from the rectangle's background (the brightness its
    edges show most) by more than 60 of 255, on the side of the pixel farthest from it: 0
    where nothing is drawn on a plain ground.

text-ink.py caps IMAGE X Y W H
    Prints the height in pixels of the rows that hold such pixels, from the first to the
    last: for a rectangle around one line of capitals, their height.

text-ink.py contrast IMAGE X Y W H
    Prints the contrast ratio (as WCAG defines it, 1 to 21) between the background and the
    pixel that stands out from it most: how well text reads on its ground.
"""
import os
import sys
from collections import Counter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ppm import read_ppm  # noqa: E402


def relative_luminance(r, g, b):
    def linear(c):
        c = c / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)


def contrast(image, x, y, w, h):
    width, height, px = image
    colours = [tuple(px[3 * (yy * width + xx):3 * (yy * width + xx) + 3])
               for yy in range(y, min(height, y + h)) for xx in range(x, min(width, x + w))]
    ground = relative_luminance(*Counter(colours).most_common(1)[0][0])
    extreme = max((relative_luminance(*c) for c in colours), key=lambda v: abs(v - ground))
    lighter, darker = max(ground, extreme), min(ground, extreme)
    return (lighter + 0.05) / (darker + 0.05)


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
    if mode == "contrast":
        print(f"{contrast(read_ppm(path), x, y, w, h):.2f}")
        return
    rows = brightness_rows(read_ppm(path), x, y, w, h)
    # The ground is what the rectangle's edges show most (large text can cover most of its
    # inside); text lies on the side of it where the pixel farthest from it lies, and edges
    # and shadows on the other side are not text.
    edges = rows[0] + rows[-1] + [row[0] for row in rows] + [row[-1] for row in rows]
    ground = Counter(edges).most_common(1)[0][0]
    farthest = max((v for row in rows for v in row), key=lambda v: abs(v - ground))
    side = 1 if farthest >= ground else -1
    inked = [[(v - ground) * side > 60 for v in row] for row in rows]
    if mode == "ink":
        print(sum(sum(row) for row in inked))
    elif mode == "caps":
        marked = [i for i, row in enumerate(inked) if any(row)]
        print(marked[-1] - marked[0] + 1 if marked else 0)
    else:
        sys.exit("unknown mode " + mode)


main()
