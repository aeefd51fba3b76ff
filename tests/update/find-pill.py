#!/usr/bin/env python3
"""Checks a screenshot of the Velmor window for the update pill.

Usage: find-pill.py --pill <window.ppm>   (a 750 x 506 editor)
The editor sits at the bottom centre of the window (the window adds a title bar above and an
equal border on the other sides). At scale 1 the pill sits at the right end of the preset bar,
10 px from the editor's right edge, so its right edge is at x 740, its top at y 3, and it is
20 px high and at least 92 px wide, filled with the kit accent 0xf56b0f and carrying light text.
(The bar's A/B buttons, in the accent too, end at x 530, left of where it is looked for.)
"""
import sys
import os

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from ppm import read_ppm  # noqa: E402

ACCENT = (0xF5, 0x6B, 0x0F)


def main():
    width, height, pixels = read_ppm(sys.argv[-1])
    editor_w, editor_h = 750, 506
    border = (width - editor_w) // 2
    left, top = border, height - border - editor_h

    def pixel(x, y):
        i = (y * width + x) * 3
        return pixels[i], pixels[i + 1], pixels[i + 2]

    def is_accent(c):
        return all(abs(a - b) <= 14 for a, b in zip(c, ACCENT))

    # Search a generous box around where the pill belongs.
    xs, ys = [], []
    for y in range(top, top + 26):
        for x in range(left + 600, left + 750):
            if is_accent(pixel(x, y)):
                xs.append(x)
                ys.append(y)

    if not xs:
        print("FAIL: no pill-coloured pixels at the right end of the preset bar")
        return 1

    x0, x1, y0, y1 = min(xs) - left, max(xs) - left + 1, min(ys) - top, max(ys) - top + 1
    print(f"pill found at ({x0}, {y0}) to ({x1}, {y1}) in editor coordinates")

    ok = True
    if abs(x1 - 740) > 1:
        print(f"FAIL: pill ends at x {x1}, expected 740 (10 px from the right edge)")
        ok = False
    # Edge pixels are blended with the background (the pill is drawn inset by half a pixel),
    # so the solid colour may stop one pixel short on each side.
    if abs(y0 - 3) > 1 or abs(y1 - 23) > 1:
        print(f"FAIL: pill spans y {y0} to {y1}, expected 3 to 23")
        ok = False
    if x1 - x0 < 90:
        print(f"FAIL: pill is {x1 - x0} px wide, expected at least 92")
        ok = False

    light = sum(1 for y in range(top + y0, top + y1) for x in range(left + x0, left + x1)
                if min(pixel(x, y)) > 200)
    if light < 30:
        print(f"FAIL: only {light} light text pixels on the pill")
        ok = False

    if ok:
        # Where a click on the pill goes, in window coordinates.
        print(f"pill centre in window: {left + (x0 + x1) // 2} {top + (y0 + y1) // 2}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
