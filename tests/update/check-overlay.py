#!/usr/bin/env python3
"""Checks a screenshot of the Velmor window for the release-notes overlay.

Usage: check-overlay.py open|closed|caps [scale] <window.ppm>
With one note in a 750 x 506 editor (the faceplate under the preset bar) the card is 340 x 134,
centred: (205, 186); in a window scaled by s, the editor and the card are s times as large,
centred the same. When open,
the card's empty right part shows the panel colour 0x191613 and its left edge the accent
stripe 0xf56b0f; when closed, neither is there. "caps" measures the capitals that start the
title ("Velmor"), the subtitle ("You have"), the note ("Quieter") and both buttons' texts
(all capitals), and passes when each is at least 7 pixels high, times the scale.
"""
import sys
from collections import Counter

from importlib.machinery import SourceFileLoader
import os

pill = SourceFileLoader("find_pill", os.path.join(os.path.dirname(__file__), "find-pill.py")).load_module()

PANEL = (0x19, 0x16, 0x13)
ACCENT = (0xF5, 0x6B, 0x0F)


def main():
    width, height, pixels = pill.read_ppm(sys.argv[-1])
    scale = float(sys.argv[2]) if len(sys.argv) > 3 else 1.0
    editor_w, editor_h, expected = round(750 * scale), round(506 * scale), sys.argv[1]
    border = (width - editor_w) // 2
    left, top = border, height - border - editor_h

    def near(x, y, colour, tolerance=6):
        i = ((top + y) * width + left + x) * 3
        return all(abs(a - b) <= tolerance for a, b in zip(pixels[i:i + 3], colour))

    cw, ch = round(340 * scale), round(134 * scale)
    cx, cy = editor_w // 2 - cw // 2, editor_h // 2 - ch // 2

    if expected == "caps":
        return caps(pixels, width, left + cx, top + cy, scale)

    card = all(near(cx + cw - round(20 * scale) - dx, cy + round(50 * scale) + dy, PANEL) for dx in range(0, 30, 5) for dy in range(0, 4))
    stripe = all(near(cx + 1, cy + 20 + dy, ACCENT, 14) for dy in range(0, ch - round(40 * scale), 10))
    is_open = card and stripe
    print(f"overlay {'open' if is_open else 'closed'} (card {card}, stripe {stripe})")
    return 0 if is_open == (expected == "open") else 1


def ink_height(pixels, width, x, y, w, h):
    """Rows from the first to the last that hold a pixel standing out from the ground."""
    def lum(px, py):
        i = (py * width + px) * 3
        return (299 * pixels[i] + 587 * pixels[i + 1] + 114 * pixels[i + 2]) // 1000
    values = [[lum(px, py) for px in range(x, x + w)] for py in range(y, y + h)]
    ground = Counter(v for row in values for v in row).most_common(1)[0][0]
    rows = [i for i, row in enumerate(values) if any(abs(v - ground) > 60 for v in row)]
    return rows[-1] - rows[0] + 1 if rows else 0


def caps(pixels, width, card_x, card_y, scale):
    """Card rows in design units: title 10-30, subtitle 30-46, note 56-72, buttons 98-124."""
    def at(v):
        return round(v * scale)
    places = {
        "title": (14, 10, 6, 20),           # the V of Velmor
        "subtitle": (14, 30, 5, 16),        # the Y of You
        "note": (24, 56, 5, 13),            # the Q of Quieter, above its tail
        "download": (18, 101, 150, 20),     # inside the button, clear of its edge
        "skip": (176, 101, 140, 20),
    }
    smallest = 7 * scale
    passed = True
    for name, (x, y, w, h) in places.items():
        height = ink_height(pixels, width, card_x + at(x), card_y + at(y), max(1, at(w)), at(h))
        print(f"{name}: capitals {height} px")
        passed = passed and height >= smallest - 0.5
    return 0 if passed else 1


sys.exit(main())
