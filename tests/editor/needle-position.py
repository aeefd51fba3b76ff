#!/usr/bin/env python3
"""Finds the Velmor window's two meters in screenshots (binary PPM) and measures where the
output meter's needle is. Usage: needle-position.py rest.ppm playing.ppm

The last line printed is "plate X Y": the screen position of the middle of the logo plate,
found from the meters' positions (the face puts the meters at x 103 and 542 of its 750).

The meters are the two cream faces; the needle pivots 0.55 face heights below a face's
bottom edge, in its middle, and sweeps 38 degrees to either side of vertical.
"""
import math
import sys


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + 3 * width * height]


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


def main():
    rest, playing = read_ppm(sys.argv[1]), read_ppm(sys.argv[2])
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

    scale = (faces[1][0] - faces[0][0]) / (542 - 103)
    origin_x, origin_y = faces[0][0] - 103 * scale, faces[0][1] - 148 * scale
    print(f"plate {round(origin_x + 696 * scale)} {round(origin_y + 408 * scale)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
