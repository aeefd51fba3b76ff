#!/usr/bin/env python3
"""Checks a screenshot of the Velmor window for the release-notes overlay.

Usage: check-overlay.py open|closed <window.ppm>
With one note in a 750 x 506 editor (the faceplate under the preset bar) the card is 340 x 134,
centred: (205, 186). When open,
the card's empty right part shows the panel colour 0x191613 and its left edge the accent
stripe 0xf56b0f; when closed, neither is there.
"""
import sys

from importlib.machinery import SourceFileLoader
import os

pill = SourceFileLoader("find_pill", os.path.join(os.path.dirname(__file__), "find-pill.py")).load_module()

PANEL = (0x19, 0x16, 0x13)
ACCENT = (0xF5, 0x6B, 0x0F)


def main():
    width, height, pixels = pill.read_ppm(sys.argv[2])
    editor_w, editor_h, expected = 750, 506, sys.argv[1]
    border = (width - editor_w) // 2
    left, top = border, height - border - editor_h

    def near(x, y, colour, tolerance=6):
        i = ((top + y) * width + left + x) * 3
        return all(abs(a - b) <= tolerance for a, b in zip(pixels[i:i + 3], colour))

    cw, ch = 340, 134
    cx, cy = editor_w // 2 - cw // 2, editor_h // 2 - ch // 2
    card = all(near(cx + cw - 20 - dx, cy + 50 + dy, PANEL) for dx in range(0, 30, 5) for dy in range(0, 4))
    stripe = all(near(cx + 1, cy + 20 + dy, ACCENT, 14) for dy in range(0, ch - 40, 10))
    is_open = card and stripe
    print(f"overlay {'open' if is_open else 'closed'} (card {card}, stripe {stripe})")
    return 0 if is_open == (expected == "open") else 1


sys.exit(main())
