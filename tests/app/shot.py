#!/usr/bin/env python3
"""Reads window screenshots (8-bit PNG as ImageMagick writes them) and answers the
questions the real-app tests ask of them.

  shot.py check FILE [X Y W H]        fails when the picture (or the rectangle) holds a
                                      single colour
  shot.py blackrow FILE MINLEN        prints "x y length" of the first row holding a run
                                      of at least MINLEN pure black pixels
  shot.py digest FILE X Y W H         prints a hash of the pixels of a rectangle
  shot.py colours FILE X Y W H        prints how many colours the rectangle holds
  shot.py share FILE X Y W H RRGGBB   prints the share (0..1) of the rectangle's pixels
                                      within 16 steps of the colour on every channel
"""
import hashlib
import struct
import sys
import zlib


class Picture:
    def __init__(self, width, height, rows):
        self.width = width
        self.height = height
        self.rows = rows  # one bytes object of RGB triples per row

    def pixel(self, x, y):
        row = self.rows[y]
        return tuple(row[3 * x:3 * x + 3])


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos = 8
    idat = bytearray()
    palette = None
    width = height = depth = colour = interlace = None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if width is None:
        raise ValueError(f"{path}: no header")
    if depth != 8 or interlace != 0 or colour not in (0, 2, 3, 4, 6):
        raise ValueError(f"{path}: unsupported PNG (depth {depth}, colour type {colour}, interlace {interlace})")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    raw = zlib.decompress(bytes(idat))
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        bpp = channels
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                upper_left = previous[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + _paeth(left, previous[i], upper_left)) & 0xFF
        elif kind != 0:
            raise ValueError(f"{path}: bad row filter {kind}")
        previous = line
        rows.append(_to_rgb(bytes(line), colour, palette))
    return Picture(width, height, rows)


def _to_rgb(line, colour, palette):
    if colour == 2:
        return line
    if colour == 6:
        return bytes(b for i in range(0, len(line), 4) for b in line[i:i + 3])
    if colour == 0:
        return bytes(v for g in line for v in (g, g, g))
    if colour == 4:
        return bytes(v for i in range(0, len(line), 2) for v in (line[i], line[i], line[i]))
    return bytes(b for i in line for b in palette[3 * i:3 * i + 3])


def colours_in(picture, x, y, w, h):
    seen = set()
    for row in picture.rows[y:y + h]:
        part = row[3 * x:3 * (x + w)]
        for i in range(0, len(part), 3):
            seen.add(part[i:i + 3])
    return len(seen)


def black_row(picture, min_length):
    for y, row in enumerate(picture.rows):
        run = 0
        for x in range(picture.width):
            if row[3 * x:3 * x + 3] == b"\0\0\0":
                run += 1
                continue
            if run >= min_length:
                return x - run, y, run
            run = 0
        if run >= min_length:
            return picture.width - run, y, run
    return None


def share(picture, x, y, w, h, colour):
    target = bytes.fromhex(colour)
    near = 0
    for row in picture.rows[y:y + h]:
        part = row[3 * x:3 * (x + w)]
        for i in range(0, len(part), 3):
            if all(abs(part[i + c] - target[c]) <= 16 for c in range(3)):
                near += 1
    return near / float(w * h)


def digest(picture, x, y, w, h):
    d = hashlib.sha1()
    for row in picture.rows[y:y + h]:
        d.update(row[3 * x:3 * (x + w)])
    return d.hexdigest()


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    command, path = argv[1], argv[2]
    picture = read_png(path)
    if command == "share":
        x, y, w, h = (int(a) for a in argv[3:7])
        print(f"{share(picture, x, y, w, h, argv[7]):.3f}")
        return 0
    numbers = [int(a) for a in argv[3:]]
    if command == "check":
        x, y, w, h = numbers if numbers else (0, 0, picture.width, picture.height)
        if x < 0 or y < 0 or w <= 0 or h <= 0 or x + w > picture.width or y + h > picture.height:
            print(f"{path}: ({x}, {y}, {w}, {h}) is not inside the {picture.width}x{picture.height} picture")
            return 1
        n = colours_in(picture, x, y, w, h)
        if n < 2:
            print(f"{path}: ({x}, {y}, {w}, {h}) holds a single colour")
            return 1
        print(f"{path}: ({x}, {y}, {w}, {h}) holds {n} colours")
        return 0
    if command == "blackrow":
        found = black_row(picture, numbers[0])
        if found is None:
            print(f"{path}: no black row of {numbers[0]} pixels", file=sys.stderr)
            return 1
        print(*found)
        return 0
    if command == "digest":
        print(digest(picture, *numbers))
        return 0
    if command == "colours":
        print(colours_in(picture, *numbers))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
