#!/usr/bin/python3
"""Checks the generated artwork the way the front ends will use it.

The files are read here as a renderer reads them (the icon's entries with Pillow, each with its
own mask), and judged by what a user sees: sizes and depths the resource compilers accept, olive
only where the button is meant to be see-through, orange glyphs on enabled faces, grey ones on
disabled faces, a 2x set that shows the same pictures as sharply as the 1x one rather than
enlarged, an icon that shows the same picture in every entry, up to a 256-pixel PNG image, and
the Linux window's icon images that show the same pictures as its 32-bit entries.
"""

import argparse
import filecmp
import pathlib
import struct
import subprocess
import sys
import tempfile

OLIVE = (128, 128, 0)
BUTTONS = ("play", "fullsize", "stop")
STATES = ("up", "down", "hot", "disabled")
# Bitmap entries in 256 colours and in 32-bit colour, and the one PNG entry.
ICON_SIZES = (48, 32, 24, 16)
LARGE_ICON_SIZE = 256
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
SCALES = (1, 2)
BITMAPS = ["backdrop", "bar"] + [f"{b}_{s}" for b in BUTTONS for s in STATES]


def bitmap_name(name: str, scale: int) -> str:
    return f"{name}.bmp" if scale == 1 else f"{name}_{scale}x.bmp"


def icon_png_name(size: int) -> str:
    return f"vorlenta_{size}.png"


EXPECTED_FILES = (["vorlenta.ico"] + [icon_png_name(s) for s in (LARGE_ICON_SIZE,) + ICON_SIZES]
                  + [bitmap_name(n, s) for n in BITMAPS for s in SCALES])


class ArtworkError(Exception):
    pass


def require(condition: bool, message: str) -> None:
    if not condition:
        raise ArtworkError(message)


def read_bmp(path: pathlib.Path) -> list[list[tuple[int, int, int]]]:
    """Returns the rows of a 24-bit BMP file, top row first."""
    data = path.read_bytes()
    require(len(data) >= 54 and data[:2] == b"BM", "not a BMP file")
    file_size, pixel_offset = struct.unpack_from("<I4xI", data, 2)
    require(file_size == len(data), f"header says {file_size} bytes, file has {len(data)}")
    info_size, width, height, planes, bit_count, compression = struct.unpack_from(
        "<IiiHHI", data, 14
    )
    require(info_size == 40, f"info header of {info_size} bytes, expected BITMAPINFOHEADER")
    require(planes == 1 and compression == 0, "compressed or multi-plane bitmap")
    require(bit_count == 24, f"{bit_count}-bit, expected 24-bit")
    require(width > 0 and height > 0, f"size {width} x {height} (expected bottom-up)")
    stride = (width * 3 + 3) // 4 * 4
    require(pixel_offset + stride * height <= len(data), "pixel data cut short")
    rows = []
    for y in range(height):
        start = pixel_offset + (height - 1 - y) * stride
        rows.append([tuple(data[start + 3 * x + k] for k in (2, 1, 0)) for x in range(width)])
    return rows


def size_of(pixels: list[list]) -> tuple[int, int]:
    return len(pixels[0]), len(pixels)


def luminance(c: tuple[int, int, int]) -> float:
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]


def saturation(c: tuple[int, int, int]) -> int:
    return max(c) - min(c)


def is_orange(c: tuple[int, int, int]) -> bool:
    r, g, b = c
    return r >= 200 and 80 <= g <= 200 and b <= 110 and r - b >= 120


def require_size(pixels, width: int, height: int) -> None:
    actual = size_of(pixels)
    require(actual == (width, height), f"size {actual}, expected {width} x {height}")


def check_backdrop(pixels, scale: int) -> None:
    require_size(pixels, 18 * scale, 16 * scale)
    require(all(c == (255, 255, 255) for row in pixels for c in row), "not all white")


def check_bar(pixels, scale: int) -> None:
    require_size(pixels, 4 * scale, 36 * scale)
    require(all(len(set(row)) == 1 for row in pixels), "rows vary across the width")
    shades = [row[0] for row in pixels]
    # The lines at top and bottom are one 1x pixel thick at every scale.
    lines = shades[:scale] + shades[-scale:]
    inner = shades[scale:-scale]
    require(
        all(luminance(line) < min(map(luminance, inner)) - 20 for line in lines),
        "top and bottom lines are not clearly darker than the gradient",
    )
    require(all(luminance(c) > 170 and c[2] >= c[0] for c in inner), "gradient not light grey-blue")
    require(all(saturation(c) <= 40 for c in inner), "gradient too saturated for grey-blue")
    lum = [luminance(c) for c in inner]
    require(lum[0] - lum[-1] > 10, "gradient does not darken downwards")
    require(all(a >= b for a, b in zip(lum, lum[1:])), "gradient is not monotonic")


def interior(scale: int) -> range:
    """The rows or columns of a face that hold its glyph, clear of the border's rounded corners."""
    return range(3 * scale, 22 * scale)


def check_bars_match(bar_1x, bar_2x) -> None:
    """The 2x bar runs from the same line colour and through the same gradient."""
    shades_1x = [row[0] for row in bar_1x]
    shades_2x = [row[0] for row in bar_2x]
    require(shades_2x[0] == shades_1x[0] and shades_2x[-1] == shades_1x[-1],
            "its lines differ in colour from the 1x bar's")
    ends = {"top": (shades_1x[1], shades_2x[2]), "bottom": (shades_1x[-2], shades_2x[-3])}
    for where, (a, b) in ends.items():
        require(max(abs(x - y) for x, y in zip(a, b)) <= 2,
                f"the gradient's {where} is {b}, the 1x bar's {a}")


def glyph_mask(pixels, enabled: bool, scale: int) -> set[tuple[int, int]]:
    """Pixels that are plainly glyph rather than tile, inside the tile's border."""
    mask = set()
    for y in interior(scale):
        for x in interior(scale):
            c = pixels[y][x]
            if enabled and is_orange(c) or not enabled and luminance(c) < 200:
                mask.add((x, y))
    return mask


def centroid(mask: set[tuple[int, int]]) -> tuple[float, float]:
    return (sum(x for x, _ in mask) / len(mask), sum(y for _, y in mask) / len(mask))


def check_button_face(pixels, enabled: bool, scale: int) -> set[tuple[int, int]]:
    size = 25 * scale
    require_size(pixels, size, size)
    last = size - 1
    for x, y in ((0, 0), (last, 0), (0, last), (last, last)):
        require(pixels[y][x] == OLIVE, f"corner {x},{y} is {pixels[y][x]}, not olive")
    corner = 5 * scale
    for y, row in enumerate(pixels):
        for x, c in enumerate(row):
            if c == OLIVE:
                in_corner = (x < corner or x >= size - corner) and (
                    y < corner or y >= size - corner)
                require(in_corner, f"olive at {x},{y} would be a see-through hole in the tile")
            else:
                distance = sum((a - b) ** 2 for a, b in zip(c, OLIVE)) ** 0.5
                require(distance > 60, f"{x},{y} is {c}: so near olive it shows as a fringe")
    least = 20 * scale * scale
    if enabled:
        mask = glyph_mask(pixels, True, scale)
        require(len(mask) >= least, f"only {len(mask)} orange glyph pixels")
    else:
        saturated = [c for row in pixels for c in row if c != OLIVE and saturation(c) > 24]
        require(not saturated, f"coloured pixels on a disabled face, e.g. {saturated[:3]}")
        mask = glyph_mask(pixels, False, scale)
        require(len(mask) >= least, f"only {len(mask)} grey glyph pixels")
    return mask


def bounding_box(mask):
    xs = [x for x, _ in mask]
    ys = [y for _, y in mask]
    return min(xs), min(ys), max(xs), max(ys)


def check_glyph_shape(button: str, mask: set[tuple[int, int]], scale: int) -> None:
    left, top, right, bottom = bounding_box(mask)
    width, height = right - left + 1, bottom - top + 1
    if button == "play":
        column = lambda x: sum(1 for px, _ in mask if px == x)
        require(column(left) - column(right) >= 6 * scale, "play glyph does not point to the right")
    elif button == "stop":
        require(width == height, f"stop glyph is {width} x {height}, not square")
        require(len(mask) >= 0.95 * width * height, "stop glyph is not a filled square")
    elif button == "fullsize":
        tip = [(right - k, top + k) for k in range(scale + 1)]
        require(any(p in mask for p in tip), "no arrow tip at upper right")
        require((left, bottom) in mask, "no frame corner at lower left")
        require((left, top) not in mask, "upper left is filled, the arrow cannot be seen leaving")
        require(len(mask) < 0.6 * width * height, "full size glyph is a blob, not frame and arrow")


def doubled(pixels):
    """A bitmap enlarged to twice its size by repeating every pixel."""
    return [[c for c in row for _ in range(2)] for row in pixels for _ in range(2)]


def check_buttons(folder: pathlib.Path, faces: dict[str, bytes]) -> list[str]:
    failures = []
    for button in BUTTONS:
        masks = {}
        pixels = {}
        for state in STATES:
            for scale in SCALES:
                name = bitmap_name(f"{button}_{state}", scale)
                try:
                    pixels[state, scale] = read_bmp(folder / name)
                    masks[state, scale] = check_button_face(
                        pixels[state, scale], state != "disabled", scale)
                    check_glyph_shape(button, masks[state, scale], scale)
                except ArtworkError as error:
                    failures.append(f"{name}: {error}")
        if len(masks) < len(STATES) * len(SCALES):
            continue
        for scale in SCALES:
            up_x, up_y = centroid(masks["up", scale])
            expected = {"down": (1, 1), "hot": (0, 0), "disabled": (0, 0)}
            for state, (dx, dy) in expected.items():
                x, y = centroid(masks[state, scale])
                dx, dy = dx * scale, dy * scale
                if abs(x - up_x - dx) > 0.35 * scale or abs(y - up_y - dy) > 0.35 * scale:
                    failures.append(
                        f"{bitmap_name(f'{button}_{state}', scale)}: glyph moved by"
                        f" {x - up_x:.2f},{y - up_y:.2f} against Up, expected {dx},{dy}"
                    )
        for state in STATES:
            failures += [
                f"{bitmap_name(f'{button}_{state}', 2)}: {problem}"
                for problem in compare_with_1x(button, pixels[state, 1], pixels[state, 2],
                                               state != "disabled")
            ]
    by_content: dict[bytes, str] = {}
    for name, data in faces.items():
        if data in by_content:
            failures.append(f"{name} is identical to {by_content[data]}")
        by_content[data] = name
    return failures


def reduced(pixels):
    """A 2x bitmap brought back to 1x, each pixel the average of its 2 x 2 block."""
    return [
        [
            tuple(sum(pixels[2 * y + j][2 * x + i][k] for i in (0, 1) for j in (0, 1)) / 4
                  for k in range(3))
            for x in range(len(pixels[0]) // 2)
        ]
        for y in range(len(pixels) // 2)
    ]


def sharp_blocks(face_2x, enabled: bool) -> int:
    """How many 2 x 2 blocks around the glyph hold both glyph and tile.

    Such detail is finer than a 1x pixel: a slanted edge drawn anew at 2x cuts through blocks,
    while a 1x face enlarged has uniform blocks (pixels doubled) or only gentle steps in them
    (smoothed).
    """
    if enabled:
        strength = saturation
    else:
        strength = lambda c: 255 - luminance(c)
    area = interior(2)
    values = {(x, y): strength(face_2x[y][x]) for y in area for x in area}
    low, high = min(values.values()), max(values.values())
    count = 0
    for top in area[::2]:
        for left in area[::2]:
            block = [values[left + i, top + j] for i in (0, 1) for j in (0, 1)]
            count += (max(block) - min(block)) / (high - low) > 0.6
    return count


# Glyphs with slanted edges, which a 2x face draws more finely; the stop square's edges fall on
# whole pixels at either resolution.
SLANTED_GLYPHS = ("play", "fullsize")


def compare_with_1x(button: str, face_1x, face_2x, enabled: bool) -> list[str]:
    """The 2x face shows the 1x face's picture, drawn anew at twice the resolution."""
    problems = []
    back = reduced(face_2x)
    worst = max(
        abs(back[y][x][k] - face_1x[y][x][k]) for y in interior(1) for x in interior(1)
        for k in range(3)
    )
    if worst > 24:
        problems.append(f"brought back to 1x its glyph is up to {worst:.0f} levels off the 1x one")
    olive_1x = {(x, y) for y, row in enumerate(face_1x) for x, c in enumerate(row) if c == OLIVE}
    near_olive_1x = {
        (x + dx, y + dy) for x, y in olive_1x for dx in (-1, 0, 1) for dy in (-1, 0, 1)
    }
    stray = [(x, y) for y, row in enumerate(face_2x) for x, c in enumerate(row)
             if c == OLIVE and (x // 2, y // 2) not in near_olive_1x]
    if stray:
        problems.append(f"olive at {stray[:3]}, where the 1x face has none")
    unkeyed = [(x, y) for x, y in olive_1x
               if all(face_2x[2 * y + j][2 * x + i] != OLIVE for i in (0, 1) for j in (0, 1))]
    if unkeyed:
        problems.append(f"no olive where the 1x face has it, at 1x pixels {unkeyed[:3]}")
    if face_2x == doubled(face_1x):
        problems.append("the 1x face with every pixel doubled")
    if button in SLANTED_GLYPHS and sharp_blocks(face_2x, enabled) < 6:
        problems.append("its glyph's slanted edges are no finer than the 1x face's: enlarged, "
                        "not drawn anew")
    return problems


def open_image(path: pathlib.Path):
    # Imported here: the end-to-end tests read the bitmaps with this module's own reader, under an
    # interpreter that may lack Pillow.
    from PIL import Image

    return Image.open(path)


def rows_of(image):
    """The (r, g, b, alpha) rows of an image, top row first."""
    pixels = list(image.convert("RGBA").getdata())
    return [pixels[y * image.width:(y + 1) * image.width] for y in range(image.height)]


def and_mask(image: bytes, size: int) -> set[tuple[int, int]]:
    """The pixels that the AND mask ending an icon entry's bitmap leaves out."""
    stride = (size + 31) // 32 * 4
    mask = image[-stride * size:]
    return {(x, y) for y in range(size) for x in range(size)
            if mask[(size - 1 - y) * stride + x // 8] & (0x80 >> x % 8)}


def check_icon_bitmap(image: bytes, rows, size: int, bit_count: int) -> None:
    """A bitmap entry as a renderer reads it, with its AND mask and without."""
    info_size, width, height, planes, depth, compression = struct.unpack_from("<IiiHHI", image)
    require(info_size == 40, f"info header of {info_size} bytes")
    require((width, height) == (size, 2 * size), f"header size {width} x {height}")
    require(planes == 1 and depth == bit_count and compression == 0, "header depth or compression")
    palette_size = 1024 if bit_count == 8 else 0
    stride = (size * bit_count // 8 + 3) // 4 * 4
    expected = 40 + palette_size + stride * size + (size + 31) // 32 * 4 * size
    require(len(image) == expected, f"{len(image)} bytes, expected {expected}")
    masked = and_mask(image, size)
    for y, row in enumerate(rows):
        for x, (r, g, b, a) in enumerate(row):
            if bit_count == 8:
                require((x, y) not in masked or (r, g, b) == (0, 0, 0),
                        f"masked pixel {x},{y} is not black")
            else:
                require(not (a == 0 and (x, y) not in masked),
                        f"pixel {x},{y} transparent but not masked")
                require(not (a >= 128 and (x, y) in masked), f"pixel {x},{y} opaque but masked")


def check_icon(path: pathlib.Path) -> dict[tuple[int, int], list]:
    """Returns the rows of each entry, by size and depth."""
    data = path.read_bytes()
    with open_image(path) as icon:
        require(icon.format == "ICO", "not an icon file")
        entries = icon.ico.entry
        expected = {(s, d) for s in ICON_SIZES for d in (8, 32)} | {(LARGE_ICON_SIZE, 32)}
        require(len(entries) == len(expected), f"{len(entries)} entries, expected {len(expected)}")
        images = {}
        spans = []
        for i, entry in enumerate(entries):
            # A width of 0 stands for 256; Windows reads such an image as a PNG file.
            size, depth, offset, length = (entry[k] for k in ("width", "bpp", "offset", "size"))
            require(size == entry["height"] and entry["planes"] == 1 and entry["nb_color"] == 0,
                    f"entry {i}: {size} x {entry['height']}, {entry['nb_color']} colours")
            require(offset + length <= len(data), f"entry {i} runs past the end of the file")
            require((size, depth) not in images, f"entry {i} repeats {size} px {depth}-bit")
            spans.append((offset, offset + length))
            image = data[offset:offset + length]
            frame = icon.ico.frame(i)
            require(frame.size == (size, size), f"entry {i} holds a {frame.size} image")
            rows = rows_of(frame)
            if size == LARGE_ICON_SIZE:
                require(depth == 32, f"entry {i}: the 256 px image is {depth}-bit, not 32-bit")
                require(image.startswith(PNG_SIGNATURE) and frame.mode == "RGBA"
                        and not frame.info.get("interlace"),
                        "the 256 px image is not an 8-bit RGBA PNG image without interlacing")
            else:
                check_icon_bitmap(image, rows, size, depth)
            images[(size, depth)] = rows
    spans.sort()
    require(all(a[1] <= b[0] for a, b in zip(spans, spans[1:])), "entries overlap")
    require(spans[0][0] >= 6 + 16 * len(entries), "an entry overlaps the directory")
    require(set(images) == expected, f"entries {sorted(images)}, expected {sorted(expected)}")
    for (size, depth), rows in images.items():
        what = f"{size} px {depth}-bit image"
        require(rows[0][0][3] == 0 and rows[-1][-1][3] == 0, f"{what}: corners not transparent")
        centre = rows[size // 2][size * 11 // 20]
        require(centre[3] == 255 and is_orange(centre[:3]), f"{what}: centre {centre} not orange")
        side = rows[size // 2][size // 6]
        require(side[3] == 255 and side[2] > side[0] + 60, f"{what}: background {side} not blue")
    for size in ICON_SIZES:
        both = [
            (a, b)
            for row_a, row_b in zip(images[(size, 8)], images[(size, 32)])
            for a, b in zip(row_a, row_b)
            if a[3] == 255 and b[3] == 255
        ]
        error = sum(abs(a[k] - b[k]) for a, b in both for k in range(3)) / (3 * len(both))
        require(error < 12, f"{size} px: 256-colour image is {error:.1f} levels off the 32-bit one")
    return images


def check_icon_pngs(folder: pathlib.Path, icon: dict[tuple[int, int], list]) -> list[str]:
    """The Linux window's icon images show the Windows icon's 32-bit pictures."""
    failures = []
    for size in (LARGE_ICON_SIZE,) + ICON_SIZES:
        with open_image(folder / icon_png_name(size)) as image:
            if image.format != "PNG" or rows_of(image) != icon[(size, 32)]:
                failures.append(f"{icon_png_name(size)}: not the icon's {size} px 32-bit image")
    return failures


def check_reproducible(folder: pathlib.Path, generator: pathlib.Path) -> list[str]:
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        runs = [pathlib.Path(scratch, "a"), pathlib.Path(scratch, "b")]
        for run in runs:
            subprocess.run([sys.executable, str(generator), str(run)], check=True)
        for name in EXPECTED_FILES:
            if not filecmp.cmp(runs[0] / name, runs[1] / name, shallow=False):
                failures.append(f"{name}: two runs of the generator differ")
            elif not filecmp.cmp(runs[0] / name, folder / name, shallow=False):
                failures.append(f"{name}: stale, the generator now draws it differently")
    return failures


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder", type=pathlib.Path, help="folder holding the generated artwork")
    parser.add_argument("--generator", type=pathlib.Path, help="also check the output repeats")
    args = parser.parse_args()
    folder = args.folder

    missing = [n for n in EXPECTED_FILES if not (folder / n).is_file()]
    if missing:
        print(f"missing from {folder}: {', '.join(missing)}", file=sys.stderr)
        return 1
    failures = []
    for scale in SCALES:
        for name, check in (("backdrop", check_backdrop), ("bar", check_bar)):
            try:
                check(read_bmp(folder / bitmap_name(name, scale)), scale)
            except ArtworkError as error:
                failures.append(f"{bitmap_name(name, scale)}: {error}")
    try:
        check_bars_match(read_bmp(folder / "bar.bmp"), read_bmp(folder / bitmap_name("bar", 2)))
    except ArtworkError as error:
        failures.append(f"{bitmap_name('bar', 2)}: {error}")
    faces = {
        bitmap_name(f"{b}_{s}", scale): (folder / bitmap_name(f"{b}_{s}", scale)).read_bytes()
        for b in BUTTONS
        for s in STATES
        for scale in SCALES
    }
    failures += check_buttons(folder, faces)
    try:
        failures += check_icon_pngs(folder, check_icon(folder / "vorlenta.ico"))
    except (ArtworkError, struct.error) as error:
        failures.append(f"vorlenta.ico: {error}")
    if args.generator:
        failures += check_reproducible(folder, args.generator)
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
