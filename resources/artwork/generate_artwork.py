#!/usr/bin/env python3
"""Draws the player window's bitmaps and the program icon into a folder.

Everything is computed from geometry here, so the build needs no image tools and the same script
always writes the same bytes. Every bitmap comes twice: at its own size, and as <name>_2x.bmp at
twice the resolution for screens scaled to 200 %, drawn again from the same geometry rather than
enlarged, so that its edges stay as sharp.
"""

import argparse
import dataclasses
import pathlib
import struct
import zlib
from typing import Callable, Optional

Colour = tuple[int, int, int]
Shape = Callable[[float, float], bool]

# The buttons' transparent colour: pixels of exactly this colour are not drawn.
OLIVE: Colour = (128, 128, 0)

BUTTON_SIZE = 25
BUTTON_CORNER_RADIUS = 4.5
SUBSAMPLES = 4
# The bitmaps are drawn at each of these scales; geometry is always given in 1x pixels.
SCALES = (1, 2)


def lerp(a: Colour, b: Colour, t: float) -> Colour:
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def vertical_gradient(top: Colour, bottom: Colour, y: float, height: float) -> Colour:
    return lerp(top, bottom, min(max(y / height, 0.0), 1.0))


# Shapes are predicates over continuous pixel coordinates (x right, y down).


def rectangle(left: float, top: float, right: float, bottom: float) -> Shape:
    return lambda x, y: left <= x < right and top <= y < bottom


def rounded_rectangle(left: float, top: float, right: float, bottom: float, radius: float) -> Shape:
    def contains(x: float, y: float) -> bool:
        if not (left <= x <= right and top <= y <= bottom):
            return False
        nearest_x = min(max(x, left + radius), right - radius)
        nearest_y = min(max(y, top + radius), bottom - radius)
        return (x - nearest_x) ** 2 + (y - nearest_y) ** 2 <= radius**2

    return contains


def convex_polygon(points: list[tuple[float, float]]) -> Shape:
    edges = list(zip(points, points[1:] + points[:1]))

    def contains(x: float, y: float) -> bool:
        sides = [(bx - ax) * (y - ay) - (by - ay) * (x - ax) for (ax, ay), (bx, by) in edges]
        return all(s >= 0 for s in sides) or all(s <= 0 for s in sides)

    return contains


def thick_segment(ax: float, ay: float, bx: float, by: float, half_width: float) -> Shape:
    dx, dy = bx - ax, by - ay
    length_squared = dx * dx + dy * dy

    def contains(x: float, y: float) -> bool:
        t = min(max(((x - ax) * dx + (y - ay) * dy) / length_squared, 0.0), 1.0)
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= half_width**2

    return contains


def union(*shapes: Shape) -> Shape:
    return lambda x, y: any(s(x, y) for s in shapes)


def difference(shape: Shape, cut: Shape) -> Shape:
    return lambda x, y: shape(x, y) and not cut(x, y)


def translated(shape: Shape, dx: float, dy: float) -> Shape:
    return lambda x, y: shape(x - dx, y - dy)


def centre(pixel: int, scale: int) -> float:
    """Where the centre of a pixel of a bitmap drawn at `scale` lies, in 1x pixels."""
    return (pixel + 0.5) / scale


def coverage(shape: Shape, px: int, py: int, scale: int = 1) -> float:
    step = 1.0 / SUBSAMPLES
    hits = sum(
        shape((px + (i + 0.5) * step) / scale, (py + (j + 0.5) * step) / scale)
        for j in range(SUBSAMPLES)
        for i in range(SUBSAMPLES)
    )
    return hits / (SUBSAMPLES * SUBSAMPLES)


# Bitmap files. Pixel grids are lists of rows, top row first.


def bmp_file(pixels: list[list[Colour]]) -> bytes:
    height, width = len(pixels), len(pixels[0])
    row_padding = b"\0" * (-width * 3 % 4)
    image = b"".join(
        b"".join(bytes((b, g, r)) for r, g, b in row) + row_padding for row in reversed(pixels)
    )
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(image), 0, 0, 14 + len(info))
    return header + info + image


def backdrop(scale: int) -> list[list[Colour]]:
    return [[(255, 255, 255)] * (18 * scale) for _ in range(16 * scale)]


def control_bar(scale: int) -> list[list[Colour]]:
    width, height = 4, 36
    edge: Colour = (138, 150, 170)
    rows = []
    for py in range(height * scale):
        y = centre(py, scale)
        if y < 1 or y > height - 1:
            colour = edge
        else:
            # From the centre of the first row inside the lines to the centre of the last.
            colour = vertical_gradient((240, 243, 248), (204, 212, 225), y - 1.5, height - 3)
        rows.append([colour] * (width * scale))
    return rows


# Button faces.


@dataclasses.dataclass(frozen=True)
class FaceStyle:
    tile_top: Colour
    tile_bottom: Colour
    border: Colour
    inner_top_line: Colour
    glyph_top: Colour
    glyph_bottom: Colour
    glyph_offset: int = 0


FACE_STYLES = {
    "up": FaceStyle(
        tile_top=(253, 253, 254), tile_bottom=(222, 227, 236),
        border=(126, 136, 154), inner_top_line=(255, 255, 255),
        glyph_top=(255, 164, 58), glyph_bottom=(228, 102, 10),
    ),
    # Pressed: the tile is lit from below and the glyph sinks by a pixel.
    "down": FaceStyle(
        tile_top=(204, 209, 218), tile_bottom=(226, 230, 237),
        border=(98, 106, 122), inner_top_line=(186, 191, 201),
        glyph_top=(238, 142, 40), glyph_bottom=(202, 88, 4), glyph_offset=1,
    ),
    "hot": FaceStyle(
        tile_top=(255, 255, 255), tile_bottom=(238, 242, 249),
        border=(214, 132, 48), inner_top_line=(255, 255, 255),
        glyph_top=(255, 184, 92), glyph_bottom=(246, 122, 22),
    ),
    "disabled": FaceStyle(
        tile_top=(241, 241, 241), tile_bottom=(225, 225, 225),
        border=(170, 170, 170), inner_top_line=(250, 250, 250),
        glyph_top=(170, 170, 170), glyph_bottom=(156, 156, 156),
    ),
}


def fullsize_glyph() -> Shape:
    frame = difference(rectangle(5, 9, 16, 20), rectangle(7, 11, 14, 18))
    # The frame is left open at its upper right corner where the arrow leaves it.
    opening = rectangle(10, 7, 21, 14)
    shaft = thick_segment(9.5, 15.5, 16.5, 8.5, 1.1)
    head = convex_polygon([(20.5, 4.5), (20.5, 12.5), (12.5, 4.5)])
    return union(difference(frame, opening), shaft, head)


BUTTON_GLYPHS: dict[str, Shape] = {
    "play": convex_polygon([(9, 6), (9, 19), (19, 12.5)]),
    "fullsize": fullsize_glyph(),
    "stop": rectangle(8, 8, 17, 17),
}


def button_face(glyph: Shape, style: FaceStyle, scale: int) -> list[list[Colour]]:
    size = BUTTON_SIZE * scale
    tile = rounded_rectangle(0, 0, BUTTON_SIZE, BUTTON_SIZE, BUTTON_CORNER_RADIUS)
    # Decided per pixel centre, never blended: a half-olive edge pixel would show as a dirty fringe
    # once olive is made transparent.
    inside = [[tile(centre(x, scale), centre(y, scale)) for x in range(size)] for y in range(size)]
    reach = range(-scale, scale + 1)

    # The border, and the light line under its top, are one 1x pixel thick at every scale.
    def on_border(x: int, y: int) -> bool:
        return any(
            not (0 <= x + dx < size and 0 <= y + dy < size and inside[y + dy][x + dx])
            for dy in reach
            for dx in reach
        )

    shifted_glyph = translated(glyph, style.glyph_offset, style.glyph_offset)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            if not inside[y][x]:
                row.append(OLIVE)
                continue
            # The 1x row whose centre this pixel's centre is.
            row_1x = centre(y, scale) - 0.5
            if on_border(x, y):
                base = style.border
            elif scale <= y < 2 * scale or (
                2 * scale <= y < 3 * scale and not inside[y - 2 * scale][x]
            ):
                base = style.inner_top_line
            else:
                base = vertical_gradient(style.tile_top, style.tile_bottom, row_1x, BUTTON_SIZE)
            glyph_colour = vertical_gradient(style.glyph_top, style.glyph_bottom, row_1x - 5, 15)
            row.append(lerp(base, glyph_colour, coverage(shifted_glyph, x, y, scale)))
        rows.append(row)
    return rows


# The program icon: an orange play triangle on a blue film frame.

IconPixel = tuple[int, int, int, int]


def icon_scene(size: int) -> Callable[[float, float], Optional[Colour]]:
    s = float(size)
    # Whole-pixel edges keep the outline crisp at the small sizes.
    inset = float(round(s / 32))
    body = rounded_rectangle(inset, inset, s - inset, s - inset, s * 0.2)
    outline_width = float(max(1, round(s / 24)))
    inner = rounded_rectangle(
        inset + outline_width, inset + outline_width,
        s - inset - outline_width, s - inset - outline_width,
        s * 0.2 - outline_width,
    )
    band = s * 0.2
    holes: list[Shape] = []
    # Sprocket holes would blur into noise below 32 pixels.
    if size >= 32:
        hole_count = 4
        pitch = (s - 2 * inset) / hole_count
        for i in range(hole_count):
            cx = inset + pitch * (i + 0.5)
            for cy in (inset + band / 2, s - inset - band / 2):
                holes.append(rounded_rectangle(cx - s / 22, cy - s / 28, cx + s / 22, cy + s / 28,
                                               s / 64))
    sprockets = union(*holes)
    left, top, bottom, tip = round(s * 0.37), round(s * 0.29), round(s * 0.71), round(s * 0.74)
    triangle = convex_polygon([(left, top), (left, bottom), (tip, s / 2)])

    def colour_at(x: float, y: float) -> Optional[Colour]:
        if not body(x, y):
            return None
        if not inner(x, y):
            return (16, 42, 102)
        if triangle(x, y):
            return vertical_gradient((255, 178, 70), (236, 104, 12), y - top, bottom - top)
        if holes and sprockets(x, y):
            return (206, 224, 250)
        if holes and (y < inset + band or y > s - inset - band):
            return (28, 64, 140)
        return vertical_gradient((74, 138, 226), (34, 86, 186), y, s)

    return colour_at


def icon_pixels(size: int) -> list[list[IconPixel]]:
    scene = icon_scene(size)
    step = 1.0 / SUBSAMPLES
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            covered = [
                c
                for j in range(SUBSAMPLES)
                for i in range(SUBSAMPLES)
                if (c := scene(px + (i + 0.5) * step, py + (j + 0.5) * step)) is not None
            ]
            if not covered:
                row.append((0, 0, 0, 0))
                continue
            r, g, b = (round(sum(c[k] for c in covered) / len(covered)) for k in range(3))
            row.append((r, g, b, round(255 * len(covered) / SUBSAMPLES**2)))
        rows.append(row)
    return rows


def median_cut_palette(colours: dict[Colour, int], palette_size: int) -> list[Colour]:
    boxes = [sorted(colours)]
    while len(boxes) < palette_size:
        splittable = [b for b in boxes if len(b) > 1]
        if not splittable:
            break

        def spread(box: list[Colour]) -> int:
            return max(max(c[k] for c in box) - min(c[k] for c in box) for k in range(3))

        box = max(splittable, key=spread)
        channel = max(range(3), key=lambda k: max(c[k] for c in box) - min(c[k] for c in box))
        ordered = sorted(box, key=lambda c: (c[channel], c))
        boxes.remove(box)
        boxes += [ordered[: len(ordered) // 2], ordered[len(ordered) // 2 :]]
    palette = []
    for box in boxes:
        weight = sum(colours[c] for c in box)
        palette.append(tuple(round(sum(c[k] * colours[c] for c in box) / weight) for k in range(3)))
    return palette


def and_mask(pixels: list[list[IconPixel]], transparent: Callable[[IconPixel], bool]) -> bytes:
    size = len(pixels)
    row_bytes = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(row_bytes)
        for x, pixel in enumerate(row):
            if transparent(pixel):
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return bytes(mask)


def icon_info_header(size: int, bit_count: int, image_bytes: int) -> bytes:
    # An icon image's height counts the colour bitmap and the AND mask together.
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bit_count, 0, image_bytes, 0, 0, 0, 0)


def icon_image_32bit(pixels: list[list[IconPixel]]) -> bytes:
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for r, g, b, a in row)
    mask = and_mask(pixels, lambda p: p[3] == 0)
    return icon_info_header(len(pixels), 32, len(colour) + len(mask)) + colour + mask


def icon_image_8bit(pixels: list[list[IconPixel]]) -> bytes:
    # Without alpha an edge pixel is either fully drawn or not at all.
    def opaque(p: IconPixel) -> bool:
        return p[3] >= 128

    counts: dict[Colour, int] = {}
    for row in pixels:
        for p in row:
            if opaque(p):
                counts[p[:3]] = counts.get(p[:3], 0) + 1
    # Masked pixels must be black in the colour bitmap, so black keeps index 0 for them.
    palette = [(0, 0, 0)] + median_cut_palette(counts, 255)
    palette += [(0, 0, 0)] * (256 - len(palette))

    def nearest(c: Colour) -> int:
        return min(range(256), key=lambda i: sum((a - b) ** 2 for a, b in zip(c, palette[i])))

    index_of = {c: nearest(c) for c in counts}
    size = len(pixels)
    padding = b"\0" * (-size % 4)
    colour = b"".join(
        bytes(index_of[p[:3]] if opaque(p) else 0 for p in row) + padding
        for row in reversed(pixels)
    )
    mask = and_mask(pixels, lambda p: not opaque(p))
    palette_bytes = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    header = icon_info_header(size, 8, len(colour) + len(mask))
    return header + palette_bytes + colour + mask


def png_image(pixels: list[list[IconPixel]]) -> bytes:
    """An 8-bit RGBA PNG file, the form Windows Vista and later read a 256-pixel icon image in."""

    def chunk(kind: bytes, data: bytes) -> bytes:
        crc = zlib.crc32(kind + data)
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)

    height, width = len(pixels), len(pixels[0])
    # Each row starts with its filter type, 0 (none).
    scanlines = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(scanlines, 9)) + chunk(b"IEND", b""))


# Drawn as device-independent bitmaps in 256 colours and in 32-bit colour.
ICON_SIZES = (48, 32, 24, 16)
# Drawn as a 32-bit PNG image only, as Windows reads it; too big for a bitmap entry.
LARGE_ICON_SIZE = 256


def icon_file() -> bytes:
    entries = [(LARGE_ICON_SIZE, 32, png_image(icon_pixels(LARGE_ICON_SIZE)))]
    for size in ICON_SIZES:
        pixels = icon_pixels(size)
        entries.append((size, 8, icon_image_8bit(pixels)))
        entries.append((size, 32, icon_image_32bit(pixels)))
    directory = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(directory) + 16 * len(entries)
    images = b""
    for size, bit_count, image in entries:
        # A width, height or colour count of 0 stands for 256 (or, for colours, more).
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, bit_count,
                                 len(image), offset + len(images))
        images += image
    return directory + images


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("output", type=pathlib.Path, help="folder to write the artwork into")
    output = parser.parse_args().output
    output.mkdir(parents=True, exist_ok=True)

    files = {"vorlenta.ico": icon_file()}
    for scale in SCALES:
        suffix = "" if scale == 1 else f"_{scale}x"
        files[f"backdrop{suffix}.bmp"] = bmp_file(backdrop(scale))
        files[f"bar{suffix}.bmp"] = bmp_file(control_bar(scale))
        for button, glyph in BUTTON_GLYPHS.items():
            for state, style in FACE_STYLES.items():
                files[f"{button}_{state}{suffix}.bmp"] = bmp_file(button_face(glyph, style, scale))
    for name, data in files.items():
        (output / name).write_bytes(data)


if __name__ == "__main__":
    main()
