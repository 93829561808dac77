#!/usr/bin/python3
"""Draws the player window's bitmaps and the program icon into a folder.

Everything is drawn from geometry with Pillow, so the same script always writes the same bytes.
Every bitmap comes twice: at its own size, and as <name>_2x.bmp at twice the resolution for
screens scaled to 200 %, drawn again from the same geometry rather than enlarged, so that its
edges stay as sharp. The icon comes as vorlenta.ico for Windows and as one PNG file of each of its
sizes, vorlenta_<size>.png, for the Linux window.
"""

import argparse
import dataclasses
import io
import pathlib
import struct
from typing import Callable

from PIL import Image, ImageChops, ImageDraw, ImageFilter

Colour = tuple[int, int, int]
# Draws a shape in white on a mask whose pixels are `unit` wide, in 1x pixels.
Shape = Callable[[ImageDraw.ImageDraw, float], None]

# The buttons' transparent colour: pixels of exactly this colour are not drawn.
OLIVE: Colour = (128, 128, 0)

BUTTON_SIZE = 25
BUTTON_CORNER_RADIUS = 4.5
# Edges are smoothed by drawing this many times finer and averaging. Pillow fills the pixels a
# shape's edge touches, too: the buttons' glyphs are drawn fine enough that this cannot tip an
# edge pixel of their 1x and 2x faces apart; the icon, whose 16 px corner pixel a finer drawing
# would touch, more coarsely.
GLYPH_SUBSAMPLES = 16
ICON_SUBSAMPLES = 4
# The bitmaps are drawn at each of these scales; geometry is always given in 1x pixels.
SCALES = (1, 2)


def coverage(size: int, scale: float, *shapes: Shape) -> Image.Image:
    """How much of each pixel of a size x size mask the shapes cover, drawn at `scale`."""
    fine = Image.new("L", (size * GLYPH_SUBSAMPLES, size * GLYPH_SUBSAMPLES), 0)
    draw = ImageDraw.Draw(fine)
    for shape in shapes:
        shape(draw, scale * GLYPH_SUBSAMPLES)
    return fine.resize((size, size), Image.Resampling.BOX)


def vertical_gradient(size: tuple[int, int], top: Colour, bottom: Colour,
                      where: Callable[[int], float]) -> Image.Image:
    """Rows from `top` to `bottom`; `where(row)` says how far down the gradient a row lies."""
    column = Image.new("RGB", (1, size[1]))
    for row in range(size[1]):
        t = min(max(where(row), 0.0), 1.0)
        column.putpixel((0, row), tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)))
    return column.resize(size, Image.Resampling.NEAREST)


def bmp_file(image: Image.Image) -> bytes:
    out = io.BytesIO()
    image.convert("RGB").save(out, "BMP")
    return out.getvalue()


def backdrop(scale: int) -> Image.Image:
    return Image.new("RGB", (18 * scale, 16 * scale), (255, 255, 255))


def control_bar(scale: int) -> Image.Image:
    width, height = 4 * scale, 36 * scale
    # From the centre of the first row inside the lines to the centre of the last.
    bar = vertical_gradient((width, height), (240, 243, 248), (204, 212, 225),
                            lambda row: ((row + 0.5) / scale - 1.5) / 33)
    edge = (138, 150, 170)
    ImageDraw.Draw(bar).rectangle((0, 0, width - 1, scale - 1), fill=edge)
    ImageDraw.Draw(bar).rectangle((0, height - scale, width - 1, height - 1), fill=edge)
    return bar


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


def at(value: float, unit: float) -> float:
    """Where a point lies on a mask: Pillow puts a pixel's centre at its whole coordinate."""
    return value * unit - 0.5


def polygon(points: list[tuple[float, float]]) -> Shape:
    return lambda draw, unit: draw.polygon([(at(x, unit), at(y, unit)) for x, y in points],
                                           fill=255)


def rectangle(left: float, top: float, right: float, bottom: float, fill: int = 255) -> Shape:
    """The pixels from left to right and top to bottom, the far edges left out."""
    return lambda draw, unit: draw.rectangle(
        (left * unit, top * unit, right * unit - 1, bottom * unit - 1), fill=fill)


def thick_line(ax: float, ay: float, bx: float, by: float, width: float) -> Shape:
    """A line with round ends."""

    def draw_line(draw: ImageDraw.ImageDraw, unit: float) -> None:
        ends = [(at(ax, unit), at(ay, unit)), (at(bx, unit), at(by, unit))]
        draw.line(ends, fill=255, width=round(width * unit))
        radius = width * unit / 2
        for x, y in ends:
            draw.ellipse((x - radius, y - radius, x + radius, y + radius), fill=255)

    return draw_line


BUTTON_GLYPHS: dict[str, list[Shape]] = {
    "play": [polygon([(9, 6), (9, 19), (19, 12.5)])],
    # A frame left open at its upper right corner, where the arrow leaves it.
    "fullsize": [
        rectangle(5, 9, 16, 20), rectangle(7, 11, 14, 18, fill=0), rectangle(10, 7, 21, 14, fill=0),
        thick_line(9.5, 15.5, 16.5, 8.5, 2.2), polygon([(20.5, 4.5), (20.5, 12.5), (12.5, 4.5)]),
    ],
    "stop": [rectangle(8, 8, 17, 17)],
}


def shifted(mask: Image.Image, dx: int, dy: int) -> Image.Image:
    moved = Image.new(mask.mode, mask.size, 0)
    moved.paste(mask, (dx, dy))
    return moved


def button_face(glyph: list[Shape], style: FaceStyle, scale: int) -> Image.Image:
    size = BUTTON_SIZE * scale
    # Decided per pixel, never blended: a half-olive edge pixel would show as a dirty fringe once
    # olive is made transparent.
    tile = Image.new("L", (size, size), 0)
    ImageDraw.Draw(tile).rounded_rectangle((0, 0, size - 1, size - 1),
                                           radius=BUTTON_CORNER_RADIUS * scale, fill=255)
    # The border, and the light line under its top, are one 1x pixel thick at every scale: what
    # lies within a 1x pixel of the outside is border. A margin makes the image's edge outside.
    margin = Image.new("L", (size + 2 * scale, size + 2 * scale), 0)
    margin.paste(tile, (scale, scale))
    inner = margin.filter(ImageFilter.MinFilter(2 * scale + 1)).crop(
        (scale, scale, size + scale, size + scale))
    top_line = ImageChops.subtract(inner, shifted(inner, 0, scale))

    row_1x = lambda row: (row + 0.5) / scale - 0.5
    face = vertical_gradient((size, size), style.tile_top, style.tile_bottom,
                             lambda row: row_1x(row) / BUTTON_SIZE)
    face.paste(style.inner_top_line, mask=top_line)
    face.paste(style.border, mask=ImageChops.subtract(tile, inner))
    glyph_colour = vertical_gradient((size, size), style.glyph_top, style.glyph_bottom,
                                     lambda row: (row_1x(row) - 5) / 15)
    glyph_mask = shifted(coverage(size, scale, *glyph), style.glyph_offset * scale,
                         style.glyph_offset * scale)
    face = Image.composite(glyph_colour, face, glyph_mask)
    return Image.composite(face, Image.new("RGB", (size, size), OLIVE), tile)


# The program icon: an orange play triangle on a blue film frame.


def icon_image(size: int) -> Image.Image:
    s = float(size)
    # Whole-pixel edges keep the outline crisp at the small sizes.
    inset = float(round(s / 32))
    outline_width = float(max(1, round(s / 24)))
    band = s * 0.2

    def rounded(left: float, top: float, right: float, bottom: float, radius: float) -> Shape:
        return lambda draw, unit: draw.rounded_rectangle(
            (left * unit, top * unit, right * unit - 1, bottom * unit - 1), radius=radius * unit,
            fill=255)

    body = rounded(inset, inset, s - inset, s - inset, s * 0.2)
    inner = rounded(inset + outline_width, inset + outline_width, s - inset - outline_width,
                    s - inset - outline_width, s * 0.2 - outline_width)
    left, top, bottom, tip = round(s * 0.37), round(s * 0.29), round(s * 0.71), round(s * 0.74)
    triangle = polygon([(left, top), (left, bottom), (tip, s / 2)])
    fine = size * ICON_SUBSAMPLES

    def gradient(top_colour: Colour, bottom_colour: Colour, start: float, span: float):
        return vertical_gradient((fine, fine), top_colour, bottom_colour,
                                 lambda row: ((row + 0.5) / ICON_SUBSAMPLES - start) / span)

    def mask(*shapes: Shape) -> Image.Image:
        drawn = Image.new("L", (fine, fine), 0)
        for shape in shapes:
            shape(ImageDraw.Draw(drawn), ICON_SUBSAMPLES)
        return drawn

    picture = Image.new("RGB", (fine, fine), (16, 42, 102))
    picture.paste(gradient((74, 138, 226), (34, 86, 186), 0, s), mask=mask(inner))
    # Sprocket holes would blur into noise below 32 pixels.
    if size >= 32:
        bands = mask(rectangle(0, 0, s, inset + band), rectangle(0, s - inset - band, s, s))
        picture.paste((28, 64, 140), mask=ImageChops.multiply(bands, mask(inner)))
        pitch = (s - 2 * inset) / 4
        holes = [
            rounded(cx - s / 22, cy - s / 28, cx + s / 22, cy + s / 28, s / 64)
            for cx in (inset + pitch * (i + 0.5) for i in range(4))
            for cy in (inset + band / 2, s - inset - band / 2)
        ]
        picture.paste((206, 224, 250), mask=mask(*holes))
    picture.paste(gradient((255, 178, 70), (236, 104, 12), top, bottom - top), mask=mask(triangle))
    picture.putalpha(mask(body))
    # Pillow averages RGBA with premultiplied alpha: an edge pixel keeps the colour it covers.
    return picture.resize((size, size), Image.Resampling.BOX)


# Drawn as device-independent bitmaps in 256 colours and in 32-bit colour.
ICON_SIZES = (48, 32, 24, 16)
# Drawn as a 32-bit PNG image only, as Windows reads it; too big for a bitmap entry.
LARGE_ICON_SIZE = 256


def png_file(image: Image.Image) -> bytes:
    out = io.BytesIO()
    image.save(out, "PNG")
    return out.getvalue()


def icon_bitmap(colours: Image.Image, transparent: Image.Image) -> bytes:
    """An icon entry's bitmap: the colours, then the AND mask of its transparent pixels."""
    out = io.BytesIO()
    colours.save(out, "DIB")
    dib = bytearray(out.getvalue())
    # An icon image's height counts the colour bitmap and the AND mask together.
    struct.pack_into("<i", dib, 8, 2 * colours.height)
    mask_stride = (colours.width + 31) // 32 * 4
    return bytes(dib) + transparent.convert("1", dither=Image.Dither.NONE).tobytes("raw", "1", mask_stride, -1)


def icon_256_colours(image: Image.Image) -> bytes:
    # Without alpha an edge pixel is either fully drawn or not at all.
    transparent = image.getchannel("A").point(lambda a: 255 if a < 128 else 0)
    colours = Image.new("RGB", image.size, (0, 0, 0))
    colours.paste(image.convert("RGB"), mask=ImageChops.invert(transparent))
    indexed = colours.quantize(256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    # Masked pixels must be black in the colour bitmap: the colour nearest black is made black.
    palette = indexed.getpalette()
    palette += [0] * (768 - len(palette))
    black = min(range(256), key=lambda i: sum(palette[3 * i:3 * i + 3]))
    palette[3 * black:3 * black + 3] = [0, 0, 0]
    indexed.putpalette(palette)
    indexed.paste(black, mask=transparent)
    return icon_bitmap(indexed, transparent)


def icon_true_colour(image: Image.Image) -> bytes:
    transparent = image.getchannel("A").point(lambda a: 255 if a == 0 else 0)
    return icon_bitmap(image, transparent)


def icon_file(images: dict[int, Image.Image]) -> bytes:
    entries = [(LARGE_ICON_SIZE, 32, png_file(images[LARGE_ICON_SIZE]))]
    for size in ICON_SIZES:
        entries.append((size, 8, icon_256_colours(images[size])))
        entries.append((size, 32, icon_true_colour(images[size])))
    directory = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(directory) + 16 * len(entries)
    data = b""
    for size, bit_count, image in entries:
        # A width, height or colour count of 0 stands for 256 (or, for colours, more).
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, bit_count,
                                 len(image), offset + len(data))
        data += image
    return directory + data


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("output", type=pathlib.Path, help="folder to write the artwork into")
    output = parser.parse_args().output
    output.mkdir(parents=True, exist_ok=True)

    icons = {size: icon_image(size) for size in (LARGE_ICON_SIZE,) + ICON_SIZES}
    files = {"vorlenta.ico": icon_file(icons)}
    files.update({f"vorlenta_{size}.png": png_file(image) for size, image in icons.items()})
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
