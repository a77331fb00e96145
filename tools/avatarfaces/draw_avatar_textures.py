#!/usr/bin/python3
"""Draws the textures of the participants' heads and writes them as PVR files with the PVR writer.

Usage: draw_avatar_textures.py <zv_pvrwriter program> <output folder>
Writes "zvGuyFace.pvr" (the face behind a head's strokes), "micOffRed.pvr" (a muted
participant's crossed-out microphone) and "starGold.pvr" (the narrator's pick), each 256x256 RGBA.
Shapes are distance functions, antialiased over one pixel.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import zlib

SIZE = 256


def write_png(path, pixels):
    rows = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                  chunk(b"IEND", b""))


def coverage(distance):
    return max(0.0, min(1.0, 0.5 - distance))


def segment(ax, ay, bx, by, width):
    def distance(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2
    return distance


def rounded_box(x0, y0, x1, y1, radius):
    def distance(x, y):
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius
    return distance


def union(shapes):
    return lambda x, y: min(shape(x, y) for shape in shapes)


def star(cx, cy, outer, inner):
    corners = []
    for k in range(10):
        radius = outer if k % 2 == 0 else inner
        angle = -math.pi / 2 + k * math.pi / 5
        corners.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))

    def inside(x, y):
        # Crossing count over the polygon's edges.
        crossings = 0
        for (ax, ay), (bx, by) in zip(corners, corners[1:] + corners[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                crossings += 1
        return crossings % 2 == 1

    edges = [segment(ax, ay, bx, by, 0.0) for (ax, ay), (bx, by) in zip(corners, corners[1:] + corners[:1])]

    def distance(x, y):
        d = min(edge(x, y) for edge in edges)
        return -d if inside(x, y) else d
    return distance


def paint(colour_at):
    return [[channel for x in range(SIZE) for channel in colour_at(x + 0.5, y + 0.5)] for y in range(SIZE)]


def face(x, y):
    # A softly lit screen: light in the middle, darker towards the rim.
    r = math.hypot(x - SIZE / 2, y - SIZE * 0.45) / (SIZE * 0.75)
    light = max(0.0, 1.0 - r * r)
    return (int(150 + 90 * light), int(160 + 85 * light), int(175 + 75 * light), 255)


MICROPHONE = union([
    rounded_box(98, 40, 158, 150, 30),
    # The holder: the lower half of a ring with short upright ends.
    lambda x, y: abs(math.hypot(x - 128, y - 120) - 50) - 5 if y > 120 else 1e9,
    segment(78, 95, 78, 120, 10),
    segment(178, 95, 178, 120, 10),
    segment(128, 170, 128, 205, 10),
    segment(95, 210, 161, 210, 10),
])
SLASH = segment(50, 50, 206, 206, 16)


def microphone_off(x, y):
    alpha = max(coverage(MICROPHONE(x, y)), coverage(SLASH(x, y)))
    return (220, 30, 30, int(255 * alpha))


STAR = star(128, 136, 118, 48)


def gold_star(x, y):
    shade = 0.8 + 0.2 * (1.0 - y / SIZE)
    return (int(255 * shade), int(196 * shade), int(40 * shade), int(255 * coverage(STAR(x, y))))


TEXTURES = {"zvGuyFace.pvr": face, "micOffRed.pvr": microphone_off, "starGold.pvr": gold_star}


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    writer, folder = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as scratch:
        for name, colour_at in TEXTURES.items():
            png = os.path.join(scratch, name.replace(".pvr", ".png"))
            write_png(png, paint(colour_at))
            subprocess.run([writer, os.path.join(folder, name), "png", png], check=True)


if __name__ == "__main__":
    main()
