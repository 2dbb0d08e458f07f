#!/usr/bin/env python3
"""Crops a screenshot to a small reference PNG.

usage: crop_png.py IN.png OUT.png X Y WIDTH HEIGHT [SCALE]

Reads the screenshot through `convert IN.png ppm:-`, keeps the rectangle,
optionally enlarges it by an integer SCALE for close inspection, and writes it
as an 8-bit greyscale PNG so the reference stays a few kilobytes.

The references here are the equation frames of three pages in the light
theme at the default window size, taken with
  xvfb-run -a build/tools/ov-shot --out page.png --frames 30 -- \
      --theme light --open mechanical_engineering/thick_walled_cylinder
and cropped with (thick-walled cylinder, rotating disk, DE-Goodman shaft)
  376 134 336 74, 378 134 584 56 and 378 134 592 74.
"""
import struct
import subprocess
import sys
import zlib


def read_ppm(path):
    data = subprocess.run(["convert", path, "ppm:-"], check=True, capture_output=True).stdout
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
    return width, height, data[pos + 1:]


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def main():
    source, target = sys.argv[1], sys.argv[2]
    x, y, w, h = (int(v) for v in sys.argv[3:7])
    scale = int(sys.argv[7]) if len(sys.argv) > 7 else 1
    width, _, pixels = read_ppm(source)
    rows = []
    for row in range(y, y + h):
        grey = []
        for col in range(x, x + w):
            r, g, b = pixels[3 * (row * width + col):3 * (row * width + col) + 3]
            grey.extend([(299 * r + 587 * g + 114 * b) // 1000] * scale)
        rows.extend([grey] * scale)
    write_png(target, w * scale, h * scale, rows)


if __name__ == "__main__":
    main()
