#!/usr/bin/env python3
"""Compares the samples of two 32-bit float WAV files bit for bit (headers may differ).

usage: same_samples.py A.wav B.wav
Prints "identical: N frames" and exits 0, or describes the first difference and exits 1.
"""
import struct
import sys


def read_float_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    fmt, samples, pos = None, None, 12
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk == b"fmt ":
            tag, channels, rate = struct.unpack("<HHI", body[:8])
            bits = struct.unpack("<H", body[14:16])[0]
            if tag == 0xFFFE:  # extensible: the real format tag opens the sub-format GUID
                tag = struct.unpack("<H", body[24:26])[0]
            fmt = (tag, channels, rate, bits)
        elif chunk == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        sys.exit(f"{path}: no fmt or data chunk")
    if fmt[0] != 3 or fmt[3] != 32:
        sys.exit(f"{path}: not 32-bit float samples (format {fmt[0]}, {fmt[3]} bits)")
    return fmt[1], fmt[2], samples


def main():
    a_channels, a_rate, a = read_float_wav(sys.argv[1])
    b_channels, b_rate, b = read_float_wav(sys.argv[2])
    if (a_channels, a_rate) != (b_channels, b_rate):
        print(f"different formats: {a_channels} ch {a_rate} Hz vs {b_channels} ch {b_rate} Hz")
        return 1
    if len(a) != len(b):
        print(f"different lengths: {len(a) // 4 // a_channels} vs {len(b) // 4 // b_channels} frames")
        return 1
    if a == b:
        print(f"identical: {len(a) // 4 // a_channels} frames")
        return 0
    x = struct.unpack(f"<{len(a) // 4}f", a)
    y = struct.unpack(f"<{len(b) // 4}f", b)
    first = next(i for i in range(len(x)) if struct.pack("<f", x[i]) != struct.pack("<f", y[i]))
    largest = max(abs(p - q) for p, q in zip(x, y))
    print(f"differ from frame {first // a_channels} (channel {first % a_channels}): "
          f"{x[first]!r} vs {y[first]!r}; largest difference {largest:.3g}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
