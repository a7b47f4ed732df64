#!/usr/bin/env python3
"""Draws banner.bmp, the picture shown in Form1's picture box: 1577 x 328 pixels,
24 bits, bottom-up rows padded to 4 bytes and 2 zero bytes after the last row.

Usage: draw_banner.py [output path]   (default: banner.bmp beside this script)
"""
import math
import os
import struct
import sys

WIDTH, HEIGHT = 1577, 328
PELS_PER_METRE = 11808
TRAILING_BYTES = 2
ROW_LENGTH = (WIDTH * 3 + 3) // 4 * 4

# The emblem: a shaded ring round a faceted core, left of the wordmark.
EMBLEM_X, EMBLEM_Y = 160.0, 104.0
RING_INNER, RING_OUTER = 62.0, 84.0
CORE_RADIUS = 44.0

# The wordmark, built of rounded strokes in a box of unit height.
WORD_LEFT, WORD_TOP, LETTER_HEIGHT = 372.0, 96.0, 128.0
STROKE = 21.0
LETTER_GAP = 0.26


def ring_segments(cx, cy, rx, ry, count=24):
    points = [(cx + rx * math.cos(2 * math.pi * i / count),
               cy + ry * math.sin(2 * math.pi * i / count)) for i in range(count + 1)]
    return list(zip(points, points[1:]))


LETTERS = [  # (advance, strokes as ((u0, v0), (u1, v1)))
    (0.72, [((0, 0), (0.72, 0)), ((0.36, 0), (0.36, 1))]),
    (0.78, [((0, 1), (0.39, 0)), ((0.39, 0), (0.78, 1)), ((0.17, 0.64), (0.61, 0.64))]),
    (0.78, [((0, 0), (0.39, 1)), ((0.39, 1), (0.78, 0))]),
    (0.0, [((0, 0), (0, 1))]),
    (0.8, [((0, 1), (0, 0)), ((0, 0), (0.4, 0.62)), ((0.4, 0.62), (0.8, 0)), ((0.8, 0), (0.8, 1))]),
    (0.78, ring_segments(0.39, 0.5, 0.39, 0.5)),
    (0.66, [((0, 1), (0, 0)), ((0, 0), (0.42, 0)), ((0.42, 0), (0.6, 0.1)), ((0.6, 0.1), (0.64, 0.25)),
            ((0.64, 0.25), (0.6, 0.4)), ((0.6, 0.4), (0.42, 0.5)), ((0.42, 0.5), (0, 0.5)),
            ((0.3, 0.5), (0.66, 1))]),
    (0.6, [((0, 0), (0, 1)), ((0, 0), (0.6, 0)), ((0, 0.5), (0.48, 0.5)), ((0, 1), (0.6, 1))]),
]


def wordmark_strokes():
    """Every stroke of the wordmark in pixels, grouped by letter with its box."""
    letters = []
    left = WORD_LEFT
    for advance, strokes in LETTERS:
        placed = [((left + u0 * LETTER_HEIGHT, WORD_TOP + v0 * LETTER_HEIGHT),
                   (left + u1 * LETTER_HEIGHT, WORD_TOP + v1 * LETTER_HEIGHT))
                  for (u0, v0), (u1, v1) in strokes]
        box = (left - STROKE, WORD_TOP - STROKE,
               left + advance * LETTER_HEIGHT + STROKE, WORD_TOP + LETTER_HEIGHT + STROKE)
        letters.append((box, placed))
        left += (advance + LETTER_GAP) * LETTER_HEIGHT
    return letters, left - LETTER_GAP * LETTER_HEIGHT


def segment_distance(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def coverage(distance, half_width):
    return max(0.0, min(1.0, half_width + 0.5 - distance))


def mix(c0, c1, t):
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def grain(x, y, channel):
    """A fixed, non-repeating offset in -2..2 that keeps no area uniform."""
    h = (x * 374761393 + y * 668265263 + channel * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return (h >> 16) % 5 - 2


def background(x, y):
    fx, fy = x / (WIDTH - 1), y / (HEIGHT - 1)
    top = mix((28, 22, 84), (12, 96, 132), fx)
    bottom = mix((70, 18, 96), (8, 150, 150), fx)
    colour = mix(top, bottom, fy)
    # A warm glow behind the emblem and a cool one at the far right.
    d = math.hypot(x - EMBLEM_X, (y - EMBLEM_Y) * 1.3)
    colour = mix(colour, (250, 130, 70), 0.55 * math.exp(-(d / 190.0) ** 2))
    d = math.hypot(x - 1450.0, y - 40.0)
    colour = mix(colour, (120, 230, 255), 0.35 * math.exp(-(d / 260.0) ** 2))
    # Light beams falling from the upper right.
    beam = math.sin((x * 0.5 + y) / 37.0) * math.sin((x * 0.5 + y) / 113.0)
    colour = mix(colour, (255, 255, 255), 0.07 * max(0.0, beam))
    return colour


def emblem(x, y, colour):
    dx, dy = x - EMBLEM_X, y - EMBLEM_Y
    r = math.hypot(dx, dy)
    angle = math.atan2(dy, dx)
    # Ring: hue turns with the angle, lit from the top left.
    ring = coverage(abs(r - (RING_INNER + RING_OUTER) / 2), (RING_OUTER - RING_INNER) / 2)
    if ring > 0:
        turn = (angle + math.pi) / (2 * math.pi)
        hue = mix((255, 196, 64), (236, 64, 122), 0.5 + 0.5 * math.sin(2 * math.pi * turn))
        light = 0.75 + 0.25 * math.cos(angle + 2.3) * (r - RING_INNER) / (RING_OUTER - RING_INNER)
        colour = mix(colour, tuple(c * light for c in hue), ring * 0.95)
    # Core: a hexagon of six facets, each shaded by its own direction.
    facet = math.floor((angle + math.pi) / (math.pi / 3)) % 6
    half = math.pi / 6
    local = (angle + math.pi) % (math.pi / 3) - half
    apothem = r * math.cos(local)
    core = coverage(max(0.0, apothem - CORE_RADIUS * math.cos(half)), 0.0) if r < CORE_RADIUS + 2 else 0
    if core > 0:
        shade = 0.72 + 0.055 * facet
        tint = mix((255, 238, 200), (255, 150, 90), r / CORE_RADIUS)
        colour = mix(colour, tuple(c * shade for c in tint), core * 0.9)
    return colour


def wordmark(x, y, colour, letters, right):
    if not (WORD_LEFT - STROKE - 8 <= x <= right + STROKE + 8 and
            WORD_TOP - STROKE <= y <= WORD_TOP + LETTER_HEIGHT + STROKE + 10):
        return colour
    ink = shadow = 0.0
    for (x0, y0, x1, y1), strokes in letters:
        if x0 - 8 <= x <= x1 + 8 and y0 <= y <= y1 + 10:
            for a, b in strokes:
                ink = max(ink, coverage(segment_distance(x, y, a, b), STROKE / 2))
                shadow = max(shadow, coverage(segment_distance(x - 5, y - 6, a, b), STROKE / 2 + 2))
    colour = mix(colour, (6, 10, 40), 0.45 * shadow)
    if ink > 0:
        fy = (y - WORD_TOP) / LETTER_HEIGHT
        fill = mix((255, 255, 255), (150, 226, 255), max(0.0, min(1.0, fy)))
        colour = mix(colour, fill, ink)
    return colour


def underline(x, y, colour, right):
    # A bar under the wordmark that fades out to the right, then a row of dots.
    top = WORD_TOP + LETTER_HEIGHT + 30
    if WORD_LEFT <= x <= right and top <= y <= top + 6:
        t = (x - WORD_LEFT) / (right - WORD_LEFT)
        colour = mix(colour, mix((255, 170, 70), (236, 64, 122), t), 0.9 * (1 - 0.6 * t))
    dots_y = top + 26
    if WORD_LEFT <= x <= right and dots_y - 6 <= y <= dots_y + 6:
        nearest = WORD_LEFT + round((x - WORD_LEFT) / 24.0) * 24.0
        d = math.hypot(x - nearest, y - dots_y)
        colour = mix(colour, (200, 240, 255), 0.6 * coverage(d, 3.5))
    return colour


def pixel(x, y, letters, right):
    colour = background(x, y)
    colour = emblem(x, y, colour)
    colour = wordmark(x, y, colour, letters, right)
    colour = underline(x, y, colour, right)
    return tuple(max(0, min(255, int(round(c)) + grain(x, y, i))) for i, c in enumerate(colour))


def bitmap_file():
    letters, right = wordmark_strokes()
    pixels = bytearray()
    for stored in range(HEIGHT):  # bottom-up
        y = HEIGHT - 1 - stored
        row = bytearray()
        for x in range(WIDTH):
            red, green, blue = pixel(x, y, letters, right)
            row += bytes((blue, green, red))
        row += bytes(ROW_LENGTH - len(row))
        pixels += row
    pixels += bytes(TRAILING_BYTES)
    headers_size = 14 + 40
    file_header = struct.pack('<2sIHHI', b'BM', headers_size + len(pixels), 0, 0, headers_size)
    info_header = struct.pack('<IiiHHIIiiII', 40, WIDTH, HEIGHT, 1, 24, 0, 0,
                              PELS_PER_METRE, PELS_PER_METRE, 0, 0)
    return file_header + info_header + pixels


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), 'banner.bmp')
    with open(out, 'wb') as f:
        f.write(bitmap_file())


if __name__ == '__main__':
    main()
