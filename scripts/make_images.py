#!/usr/bin/env python3
"""Draws the editor's two pictures and writes them as PNG files into resources/.

    python3 scripts/make_images.py [output folder]

publisher.png: the emblem and the name, 1000 x 264 (the 2400:634 shape).
product.png:   the emblem and "VELMORA 3", 1000 x 137 (the 8000:1095 shape).
Both are RGBA on a transparent ground. Only the standard library is used: the letters
come from a small blocky pixel font below, the emblem (a ring around one sine period)
is computed with 4 x 4 supersampling, and the PNG is written with zlib.
"""
import math
import os
import struct
import sys
import zlib

# 5 x 7 glyphs, one string per row, '#' = ink.
FONT = {
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}
GLYPH_W, GLYPH_H, GLYPH_GAP = 5, 7, 1

TEXT_TOP = (0xE8, 0xEC, 0xF2)      # light silver at the top of the letters
TEXT_BOTTOM = (0x9A, 0xAE, 0xC4)   # blue-grey at their foot
EMBLEM = (0x95, 0xBA, 0xDF)        # the editor's frame blue


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = bytearray(width * height * 4)   # transparent black

    def blend(self, x, y, rgb, alpha):
        """Paints rgb over the pixel with coverage alpha (0..1)."""
        if alpha <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        alpha = min(1.0, alpha)
        i = (y * self.width + x) * 4
        old_a = self.pixels[i + 3] / 255.0
        new_a = alpha + old_a * (1 - alpha)
        for c in range(3):
            old = self.pixels[i + c] * old_a * (1 - alpha)
            self.pixels[i + c] = int(round((rgb[c] * alpha + old) / new_a))
        self.pixels[i + 3] = int(round(new_a * 255))

    def png(self):
        rows = b"".join(b"\x00" + bytes(self.pixels[y * self.width * 4:(y + 1) * self.width * 4])
                        for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def text_width(text, scale):
    return (len(text) * (GLYPH_W + GLYPH_GAP) - GLYPH_GAP) * scale


def draw_text(canvas, text, x0, y0, scale):
    """Blocky letters, each font pixel a scale x scale square, shaded top to bottom."""
    height = GLYPH_H * scale
    for n, ch in enumerate(text):
        glyph = FONT[ch]
        gx = x0 + n * (GLYPH_W + GLYPH_GAP) * scale
        for row, bits in enumerate(glyph):
            for col, bit in enumerate(bits):
                if bit != "#":
                    continue
                for dy in range(scale):
                    y = y0 + row * scale + dy
                    t = (y - y0) / max(1, height - 1)
                    rgb = tuple(int(round(a + (b - a) * t)) for a, b in zip(TEXT_TOP, TEXT_BOTTOM))
                    for dx in range(scale):
                        canvas.blend(gx + col * scale + dx, y, rgb, 1.0)


def draw_emblem(canvas, cx, cy, radius):
    """A ring with one period of a sine wave across its inside."""
    ring = radius * 0.14
    wave = radius * 0.09
    inner = radius - ring
    sub = 4
    x_start, x_end = int(cx - radius) - 1, int(cx + radius) + 2
    y_start, y_end = int(cy - radius) - 1, int(cy + radius) + 2
    for y in range(y_start, y_end):
        for x in range(x_start, x_end):
            hits = 0
            for sy in range(sub):
                for sx in range(sub):
                    px = x + (sx + 0.5) / sub - cx
                    py = y + (sy + 0.5) / sub - cy
                    d = math.hypot(px, py)
                    if inner <= d <= radius:
                        hits += 1
                    elif d < inner - ring * 0.6:
                        u = px / (inner * 0.8)
                        if -1 <= u <= 1:
                            curve = -math.sin(u * math.pi) * inner * 0.45
                            if abs(py - curve) <= wave:
                                hits += 1
            canvas.blend(x, y, EMBLEM, hits / (sub * sub))


def product_logo():
    width, height = 1000, 137
    canvas = Canvas(width, height)
    radius = 58
    draw_emblem(canvas, 8 + radius, height / 2, radius)
    scale = 16
    text = "VELMORA 3"
    x = 8 + 2 * radius + 24
    x += (width - 8 - x - text_width(text, scale)) // 2
    draw_text(canvas, text, x, (height - GLYPH_H * scale) // 2, scale)
    return canvas


def publisher_logo():
    width, height = 1000, 264
    canvas = Canvas(width, height)
    radius = 118
    draw_emblem(canvas, 10 + radius, height / 2, radius)
    scale = 14
    text = "VELMORA"
    x = 10 + 2 * radius + 40
    x += (width - 10 - x - text_width(text, scale)) // 2
    draw_text(canvas, text, x, (height - GLYPH_H * scale) // 2, scale)
    return canvas


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources")
    os.makedirs(out, exist_ok=True)
    for name, make in (("publisher.png", publisher_logo), ("product.png", product_logo)):
        path = os.path.join(out, name)
        with open(path, "wb") as f:
            f.write(make().png())
        print(path)


if __name__ == "__main__":
    main()
