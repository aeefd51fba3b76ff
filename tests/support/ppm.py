"""Reads the binary 8-bit PPM screenshots the end-to-end scripts take with ImageMagick."""


def read_ppm(path):
    """Returns (width, height, RGB bytes row by row)."""
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    assert fields[0] == b"P6" and fields[3] == b"255", "expected a binary 8-bit PPM"
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos:pos + width * height * 3]
