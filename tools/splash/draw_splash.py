#!/usr/bin/python3
"""Draws the start-up picture "SplashScreen.png": the name in white strokes on a dark rounded card.

Usage: draw_splash.py <output file>
Written with the standard library only (zlib for the PNG stream); shapes are distance functions,
antialiased over one pixel, and the card's corners are transparent.
"""
import math
import struct
import sys
import zlib

WIDTH, HEIGHT = 480, 240
CORNER = 18
CARD = (16, 30, 40)
ACCENT = (64, 170, 200)
WHITE = (245, 248, 250)


def segment(ax, ay, bx, by, width):
    def distance(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - width / 2
    return distance


def ellipse_ring(cx, cy, rx, ry, width):
    def distance(x, y):
        # Scaled to the mean radius; close enough for a thin stroke.
        r = (rx + ry) / 2
        return abs(math.hypot((x - cx) * r / rx, (y - cy) * r / ry) - r) - width / 2
    return distance


def rounded_box(x0, y0, x1, y1, radius):
    def distance(x, y):
        qx = max(x0 + radius - x, 0.0, x - (x1 - radius))
        qy = max(y0 + radius - y, 0.0, y - (y1 - radius))
        return math.hypot(qx, qy) - radius
    return distance


def strokes(points, width):
    return [segment(*points[i], *points[i + 1], width) for i in range(len(points) - 1)]


def letters(left, top, size, width):
    """The name as stroke letters, each size/1.6 wide, from (left, top)."""
    w, h, gap = size / 1.6, size, size / 4
    shapes = []
    glyphs = [
        lambda x: strokes([(x, top), (x + w, top), (x, top + h), (x + w, top + h)], width),
        lambda x: [ellipse_ring(x + w / 2, top + h / 2, w / 2, h / 2, width)],
        lambda x: strokes([(x, top), (x + w / 2, top + h), (x + w, top)], width),
        lambda x: strokes([(x + w / 2, top), (x + w / 2, top + h)], width),
        lambda x: strokes([(x + w, top), (x, top), (x, top + h / 2), (x + w, top + h / 2), (x + w, top + h),
                           (x, top + h)], width),
        lambda x: strokes([(x, top), (x + w, top)], width) + strokes([(x + w / 2, top), (x + w / 2, top + h)], width),
        lambda x: strokes([(x, top + h), (x + w / 2, top), (x + w, top + h)], width)
        + strokes([(x + w / 4, top + h / 2), (x + 3 * w / 4, top + h / 2)], width),
    ]
    x = left
    for glyph in glyphs:
        shapes += glyph(x)
        x += w + gap
    return shapes, x - gap - left


def coverage(distance):
    return max(0.0, min(1.0, 0.5 - distance))


def draw():
    card = rounded_box(0.5, 0.5, WIDTH - 0.5, HEIGHT - 0.5, CORNER)
    size = 64
    _, span = letters(0, 0, size, 7)
    name, _ = letters((WIDTH - span) / 2, 62, size, 7)
    # A bar under the name says the program is on its way.
    bar = [segment(WIDTH / 2 - 120, 178, WIDTH / 2 + 120, 178, 6)]
    rows = []
    for j in range(HEIGHT):
        row = bytearray([0])
        y = j + 0.5
        for i in range(WIDTH):
            x = i + 0.5
            alpha = coverage(card(x, y))
            colour = CARD
            for shapes, ink in ((bar, ACCENT), (name, WHITE)):
                a = coverage(min(s(x, y) for s in shapes))
                colour = tuple(round(c * (1 - a) + k * a) for c, k in zip(colour, ink))
            row += bytes(colour) + bytes([round(alpha * 255)])
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: draw_splash.py <output file>")
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(draw(), 9)) + chunk(b"IEND", b"")
    with open(sys.argv[1], "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()
