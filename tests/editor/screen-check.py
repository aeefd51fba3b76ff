#!/usr/bin/env python3
"""Reads the Velmor window in screenshots (binary PPM).

screen-check.py needle rest.ppm playing.ppm
    Finds the two meters and measures where the output meter's needle is. The last lines
    printed are "plate X Y" and "wobble X Y R": the screen positions of the middle of the
    logo plate and of the Wobble knob (with its radius), found from the meters' positions
    (the face puts the meters at x 103 and 542 of its 750).

screen-check.py knob before.ppm after.ppm X Y R
    Measures the angle of the knob pointer at (X, Y) in both pictures; passes when it turned
    clockwise.

screen-check.py controls shot.ppm
    Prints "NAME X Y W H" for the preset bar's controls, two knobs and the cassette window
    (bare faceplate, no control): their screen rectangles, found from the meters.

screen-check.py accent shot.ppm X Y W H
    Prints how many pixels in that screen rectangle have the kit's accent colour (a focus
    ring, a lit button), then the middle row of those pixels (-1 without any).

screen-check.py colour shot.ppm X Y W H
    Prints the most common colour in that screen rectangle as RRGGBB.

screen-check.py editor shot.ppm
    Prints "editor X Y W H": where the whole editor (preset bar and faceplate, 750 x 506 at
    scale 1) is on the screen, found from the meters.

The meters are the two cream faces; the needle pivots 0.55 face heights below a face's
bottom edge, in its middle, and sweeps 38 degrees to either side of vertical.
"""
import math
import sys
import os

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from ppm import read_ppm  # noqa: E402


def is_cream(r, g, b):
    return abs(r - 242) < 8 and abs(g - 240) < 6 and abs(b - 227) < 8


def meter_faces(image):
    width, height, px = image
    xs, ys = [], []
    for y in range(0, height, 2):
        row = y * width * 3
        for x in range(0, width, 2):
            i = row + 3 * x
            if is_cream(px[i], px[i + 1], px[i + 2]):
                xs.append(x)
                ys.append(y)
    if len(xs) < 200:
        return None
    split = (min(xs) + max(xs)) / 2
    faces = []
    for side in (lambda x: x < split, lambda x: x >= split):
        sx = [x for x in xs if side(x)]
        sy = [y for x, y in zip(xs, ys) if side(x)]
        if not sx:
            return None
        # The cream ends about 3 px inside the meter's edge, at its bezel line.
        faces.append((min(sx) - 3, min(sy) - 3, max(sx) + 4, max(sy) + 4))
    return faces


def editor_bounds(faces):
    """(x, y, scale) of the editor's top left corner and its scale, from the two meter faces."""
    scale = (faces[1][0] - faces[0][0]) / (542 - 103)
    return faces[0][0] - 103 * scale, faces[0][1] - (26 + 148) * scale, scale


def needle_level(image, face):
    """Needle position 0..1 read on the face's middle row, or None if it does not cross it."""
    width, _, px = image
    x0, y0, x1, y1 = face
    w, h = x1 - x0, y1 - y0
    cx, cy = x0 + 0.5 * w, y0 + 1.55 * h
    row = int(y0 + 0.45 * h)
    dark = [x for x in range(int(x0 + 0.06 * w), int(x1 - 0.06 * w))
            if sum(px[3 * (row * width + x):3 * (row * width + x) + 3]) < 200]
    if not dark:
        return None
    x = sum(dark) / len(dark)
    angle = math.degrees(math.atan2(x - cx, cy - row))
    return (angle + 38.0) / 76.0


# Rectangles in the editor's design units: the preset bar (26 high) above the 750-wide face.
CONTROLS = {
    "previous": (10, 3, 22, 20), "name": (36, 3, 210, 20), "next": (250, 3, 22, 20),
    "save": (282, 3, 48, 20), "rename": (334, 3, 62, 20), "delete": (400, 3, 62, 20),
    "slotA": (480, 3, 22, 20), "slotB": (504, 3, 22, 20), "copy": (530, 3, 48, 20),
    "drive": (89, 26 + 272, 51, 51), "wear": (326, 26 + 343, 96, 96),
    "cassette": (248, 26 + 99, 255, 177),
}


def print_controls(path):
    faces = meter_faces(read_ppm(path))
    if faces is None:
        print("no meter faces found in the screenshot")
        return 1
    x0, y0, scale = editor_bounds(faces)
    for name, (x, y, w, h) in CONTROLS.items():
        print(name, round(x0 + x * scale), round(y0 + y * scale), round(w * scale), round(h * scale))
    return 0


def count_accent(path, x, y, w, h):
    width, height, px = read_ppm(path)
    rows = []
    for yy in range(max(0, y), min(height, y + h)):
        for xx in range(max(0, x), min(width, x + w)):
            i = 3 * (yy * width + xx)
            if abs(px[i] - 245) < 30 and abs(px[i + 1] - 107) < 40 and px[i + 2] < 70:
                rows.append(yy)
    print(len(rows), round(sum(rows) / len(rows)) if rows else -1)
    return 0


def most_common_colour(path, x, y, w, h):
    width, height, px = read_ppm(path)
    counts = {}
    for yy in range(max(0, y), min(height, y + h)):
        for xx in range(max(0, x), min(width, x + w)):
            i = 3 * (yy * width + xx)
            key = (px[i], px[i + 1], px[i + 2])
            counts[key] = counts.get(key, 0) + 1
    r, g, b = max(counts, key=counts.get)
    print(f"{r:02x}{g:02x}{b:02x}")
    return 0


def main():
    if sys.argv[1] == "knob":
        return check_knob(sys.argv[2], sys.argv[3], *map(int, sys.argv[4:7]))
    if sys.argv[1] == "controls":
        return print_controls(sys.argv[2])
    if sys.argv[1] == "accent":
        return count_accent(sys.argv[2], *map(int, sys.argv[3:7]))
    if sys.argv[1] == "colour":
        return most_common_colour(sys.argv[2], *map(int, sys.argv[3:7]))
    if sys.argv[1] == "editor":
        faces = meter_faces(read_ppm(sys.argv[2]))
        if faces is None:
            print("no meter faces found in the screenshot")
            return 1
        x, y, scale = editor_bounds(faces)
        print(f"editor {round(x)} {round(y)} {round(750 * scale)} {round(506 * scale)}")
        return 0
    rest, playing = read_ppm(sys.argv[2]), read_ppm(sys.argv[3])
    faces = meter_faces(playing)
    if faces is None:
        print("no meter faces found in the screenshot")
        return 1
    for name, (x0, y0, x1, y1) in zip(("in", "out"), faces):
        aspect = (x1 - x0) / (y1 - y0)
        print(f"meter {name}: {x1 - x0} x {y1 - y0} at ({x0}, {y0}), aspect {aspect:.2f}")
        if not 1.15 < aspect < 1.55:
            print("  not shaped like the faceplate's meter")
            return 1

    out_face = faces[1]
    at_rest = needle_level(rest, out_face)
    playing_level = needle_level(playing, out_face)
    print(f"output needle at rest: {'below the scale' if at_rest is None else f'{at_rest:.2f}'}")
    print(f"output needle with the tone: {'below the scale' if playing_level is None else f'{playing_level:.2f}'}")
    if at_rest is not None and at_rest > 0.15:
        print("needle is not at rest before the tone")
        return 1
    if playing_level is None or playing_level < 0.35:
        print("needle did not move with the tone")
        return 1

    origin_x, origin_y, scale = editor_bounds(faces)
    origin_y += 26 * scale
    print(f"plate {round(origin_x + 696 * scale)} {round(origin_y + 408 * scale)}")
    print(f"wobble {round(origin_x + 222 * scale)} {round(origin_y + 391 * scale)} {round(46 * scale)}")
    return 0


def pointer_angle(image, cx, cy, radius):
    """Clockwise angle from 12 o'clock of the knob's cream pointer, in degrees."""
    width, _, px = image
    sx = sy = n = 0
    for y in range(cy - radius, cy + radius):
        for x in range(cx - radius, cx + radius):
            i = 3 * (y * width + x)
            r, g, b = px[i], px[i + 1], px[i + 2]
            if abs(r - 242) < 25 and abs(g - 232) < 25 and abs(b - 213) < 25 and r > b + 12:
                sx, sy, n = sx + x, sy + y, n + 1
    if n < 10:
        return None
    return math.degrees(math.atan2(sx / n - cx, cy - sy / n)) % 360


def check_knob(before_path, after_path, cx, cy, radius):
    before = pointer_angle(read_ppm(before_path), cx, cy, radius)
    after = pointer_angle(read_ppm(after_path), cx, cy, radius)
    print(f"wobble pointer before the drag: {before}, after: {after}")
    if before is None or after is None:
        print("no knob pointer found")
        return 1
    turned = (after - before) % 360
    if not 10 < turned < 180:
        print("the knob did not turn clockwise with an upward drag")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
