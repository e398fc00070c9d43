"""Screenshots of the X display: read from xwd, measured by region, kept as PNG."""

import struct
import subprocess
import time
import zlib
from collections import Counter


class Rect:
    def __init__(self, x, y, w, h):
        self.x, self.y, self.w, self.h = x, y, w, h

    def moved(self, dx, dy):
        return Rect(self.x + dx, self.y + dy, self.w, self.h)

    def inset(self, d):
        return Rect(self.x + d, self.y + d, self.w - 2 * d, self.h - 2 * d)

    def __repr__(self):
        return f"({self.x},{self.y} {self.w}x{self.h})"


class Shot:
    """An RGB image, three bytes a pixel, rows top to bottom."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixels(self, r):
        """The pixels of a rectangle, as (r, g, b) tuples, row by row."""
        out = []
        for y in range(max(r.y, 0), min(r.y + r.h, self.height)):
            row = self.rgb[3 * (y * self.width + max(r.x, 0)):3 * (y * self.width + min(r.x + r.w, self.width))]
            out.extend(zip(row[0::3], row[1::3], row[2::3]))
        return out

    def crop(self, r):
        rows = bytearray()
        for y in range(r.y, r.y + r.h):
            start = 3 * (y * self.width + r.x)
            rows += self.rgb[start:start + 3 * r.w]
        return Shot(r.w, r.h, bytes(rows))

    def save_png(self, path):
        raw = bytearray()
        stride = 3 * self.width
        for y in range(self.height):
            raw.append(0)
            raw += self.rgb[y * stride:(y + 1) * stride]

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                    + chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b""))


def grab_root(display_env):
    """The whole screen as the X server holds it now."""
    # xwd fails now and then when a window goes away while it reads the
    # screen (the window manager tears down its frame); a second look works.
    for attempt in range(5):
        run = subprocess.run(["xwd", "-root", "-silent"], env=display_env,
                             capture_output=True, timeout=20)
        if run.returncode == 0:
            return parse_xwd(run.stdout)
        time.sleep(0.2)
    raise RuntimeError(f"xwd could not read the screen: {run.stderr.decode(errors='replace').strip()}")


def parse_xwd(data):
    fields = struct.unpack(">25I", data[:100])
    header_size, _version, pixmap_format, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32) or depth < 24 or masks != (0xFF0000, 0xFF00, 0xFF):
        raise RuntimeError(f"unexpected xwd layout: format {pixmap_format}, depth {depth}, "
                           f"{bits_per_pixel} bits a pixel, masks {[hex(m) for m in masks]}")
    size = bits_per_pixel // 8
    start = header_size + 12 * ncolors
    packed = bytearray()
    for y in range(height):
        packed += data[start + y * bytes_per_line:start + y * bytes_per_line + size * width]
    # Least significant byte first puts blue first in each pixel.
    r, g, b = (2, 1, 0) if byte_order == 0 else (size - 3, size - 2, size - 1)
    rgb = bytearray(3 * width * height)
    rgb[0::3], rgb[1::3], rgb[2::3] = packed[r::size], packed[g::size], packed[b::size]
    return Shot(width, height, bytes(rgb))


# What a region shows, in the terms a person looking at it would use.

def dark_pixels(pixels):
    """Text in the normal (enabled) colour is near black; disabled text is light grey."""
    return sum(1 for r, g, b in pixels if r + g + b < 3 * 90)


def yellow_pixels(pixels):
    return sum(1 for r, g, b in pixels if r > 190 and g > 140 and b < 110)


def ink_pixels(pixels):
    """Pixels that stand out from the region's own background (its commonest colour)."""
    if not pixels:
        return 0
    bg = Counter(pixels).most_common(1)[0][0]
    return sum(1 for p in pixels if max(abs(p[0] - bg[0]), abs(p[1] - bg[1]), abs(p[2] - bg[2])) > 48)
