#!/usr/bin/env python3
"""Checks the generated artwork the way the front ends will use it.

The files are parsed here independently of the generator, and judged by what a user sees: sizes and
depths the resource compilers accept, olive only where the button is meant to be see-through,
orange glyphs on enabled faces, grey ones on disabled faces, and an icon that shows the same
picture in every entry.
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
ICON_SIZES = (48, 32, 24, 16)
EXPECTED_FILES = (
    ["backdrop.bmp", "bar.bmp", "vorlenta.ico"]
    + [f"{b}_{s}.bmp" for b in BUTTONS for s in STATES]
)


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


def check_backdrop(pixels) -> None:
    require(size_of(pixels) == (18, 16), f"size {size_of(pixels)}, expected 18 x 16")
    require(all(c == (255, 255, 255) for row in pixels for c in row), "not all white")


def check_bar(pixels) -> None:
    require(size_of(pixels) == (4, 36), f"size {size_of(pixels)}, expected 4 x 36")
    require(all(len(set(row)) == 1 for row in pixels), "rows vary across the width")
    shades = [row[0] for row in pixels]
    inner = shades[1:-1]
    require(
        all(luminance(shades[edge]) < min(map(luminance, inner)) - 20 for edge in (0, -1)),
        "top and bottom lines are not clearly darker than the gradient",
    )
    require(all(luminance(c) > 170 and c[2] >= c[0] for c in inner), "gradient not light grey-blue")
    require(all(saturation(c) <= 40 for c in inner), "gradient too saturated for grey-blue")
    lum = [luminance(c) for c in inner]
    require(lum[0] - lum[-1] > 10, "gradient does not darken downwards")
    require(all(a >= b for a, b in zip(lum, lum[1:])), "gradient is not monotonic")


def glyph_mask(pixels, enabled: bool) -> set[tuple[int, int]]:
    """Pixels that are plainly glyph rather than tile, inside the tile's border."""
    mask = set()
    for y in range(2, 23):
        for x in range(2, 23):
            c = pixels[y][x]
            if enabled and is_orange(c) or not enabled and luminance(c) < 200:
                mask.add((x, y))
    return mask


def centroid(mask: set[tuple[int, int]]) -> tuple[float, float]:
    return (sum(x for x, _ in mask) / len(mask), sum(y for _, y in mask) / len(mask))


def check_button_face(pixels, enabled: bool) -> set[tuple[int, int]]:
    require(size_of(pixels) == (25, 25), f"size {size_of(pixels)}, expected 25 x 25")
    for x, y in ((0, 0), (24, 0), (0, 24), (24, 24)):
        require(pixels[y][x] == OLIVE, f"corner {x},{y} is {pixels[y][x]}, not olive")
    for y, row in enumerate(pixels):
        for x, c in enumerate(row):
            if c == OLIVE:
                in_corner = (x < 5 or x > 19) and (y < 5 or y > 19)
                require(in_corner, f"olive at {x},{y} would be a see-through hole in the tile")
            else:
                distance = sum((a - b) ** 2 for a, b in zip(c, OLIVE)) ** 0.5
                require(distance > 60, f"{x},{y} is {c}: so near olive it shows as a fringe")
    if enabled:
        mask = glyph_mask(pixels, True)
        require(len(mask) >= 20, f"only {len(mask)} orange glyph pixels")
    else:
        saturated = [c for row in pixels for c in row if c != OLIVE and saturation(c) > 24]
        require(not saturated, f"coloured pixels on a disabled face, e.g. {saturated[:3]}")
        mask = glyph_mask(pixels, False)
        require(len(mask) >= 20, f"only {len(mask)} grey glyph pixels")
    return mask


def bounding_box(mask):
    xs = [x for x, _ in mask]
    ys = [y for _, y in mask]
    return min(xs), min(ys), max(xs), max(ys)


def check_glyph_shape(button: str, mask: set[tuple[int, int]]) -> None:
    left, top, right, bottom = bounding_box(mask)
    width, height = right - left + 1, bottom - top + 1
    if button == "play":
        column = lambda x: sum(1 for px, _ in mask if px == x)
        require(column(left) - column(right) >= 6, "play glyph does not point to the right")
    elif button == "stop":
        require(width == height, f"stop glyph is {width} x {height}, not square")
        require(len(mask) >= 0.95 * width * height, "stop glyph is not a filled square")
    elif button == "fullsize":
        require((right, top) in mask or (right - 1, top + 1) in mask, "no arrow tip at upper right")
        require((left, bottom) in mask, "no frame corner at lower left")
        require((left, top) not in mask, "upper left is filled, the arrow cannot be seen leaving")
        require(len(mask) < 0.6 * width * height, "full size glyph is a blob, not frame and arrow")


def check_buttons(folder: pathlib.Path, faces: dict[str, bytes]) -> list[str]:
    failures = []
    for button in BUTTONS:
        masks = {}
        for state in STATES:
            name = f"{button}_{state}.bmp"
            try:
                masks[state] = check_button_face(read_bmp(folder / name), state != "disabled")
                check_glyph_shape(button, masks[state])
            except ArtworkError as error:
                failures.append(f"{name}: {error}")
        if len(masks) < len(STATES):
            continue
        up_x, up_y = centroid(masks["up"])
        expected = {"down": (1, 1), "hot": (0, 0), "disabled": (0, 0)}
        for state, (dx, dy) in expected.items():
            x, y = centroid(masks[state])
            if abs(x - up_x - dx) > 0.35 or abs(y - up_y - dy) > 0.35:
                failures.append(
                    f"{button}_{state}.bmp: glyph moved by {x - up_x:.2f},{y - up_y:.2f}"
                    f" against Up, expected {dx},{dy}"
                )
    by_content: dict[bytes, str] = {}
    for name, data in faces.items():
        if data in by_content:
            failures.append(f"{name} is identical to {by_content[data]}")
        by_content[data] = name
    return failures


def decode_icon_image(data: bytes, size: int, bit_count: int):
    """Returns rows of (r, g, b, alpha) as a renderer would show them."""
    info_size, width, height, planes, depth, compression = struct.unpack_from("<IiiHHI", data)
    require(info_size == 40, f"info header of {info_size} bytes")
    require((width, height) == (size, 2 * size), f"header size {width} x {height}")
    require(planes == 1 and depth == bit_count and compression == 0, "header depth or compression")
    palette_size = 1024 if bit_count == 8 else 0
    stride = (size * bit_count // 8 + 3) // 4 * 4
    mask_stride = (size + 31) // 32 * 4
    expected = 40 + palette_size + stride * size + mask_stride * size
    require(len(data) == expected, f"{len(data)} bytes, expected {expected}")
    colours_at = 40 + palette_size
    mask_at = colours_at + stride * size
    rows = []
    for y in range(size):
        stored = size - 1 - y
        row = []
        for x in range(size):
            masked = data[mask_at + stored * mask_stride + x // 8] & (0x80 >> x % 8)
            if bit_count == 8:
                index = data[colours_at + stored * stride + x]
                b, g, r = data[40 + 4 * index : 43 + 4 * index]
                if masked:
                    require((r, g, b) == (0, 0, 0), f"masked pixel {x},{y} is not black")
                row.append((r, g, b, 0 if masked else 255))
            else:
                b, g, r, a = data[colours_at + stored * stride + 4 * x :][:4]
                require(not (a == 0 and not masked), f"pixel {x},{y} transparent but not masked")
                require(not (a >= 128 and masked), f"pixel {x},{y} opaque but masked")
                row.append((r, g, b, a))
        rows.append(row)
    return rows


def check_icon(path: pathlib.Path) -> None:
    data = path.read_bytes()
    reserved, kind, count = struct.unpack_from("<HHH", data)
    require(reserved == 0 and kind == 1, "not an icon file")
    require(count == 8, f"{count} entries, expected 8")
    images = {}
    spans = []
    for i in range(count):
        w, h, colours, _, planes, depth, length, offset = struct.unpack_from(
            "<BBBBHHII", data, 6 + 16 * i
        )
        require(w == h and planes == 1 and colours == 0, f"entry {i}: {w} x {h}, {colours} colours")
        require(offset + length <= len(data), f"entry {i} runs past the end of the file")
        require((w, depth) not in images, f"entry {i} repeats {w} px {depth}-bit")
        spans.append((offset, offset + length))
        images[(w, depth)] = decode_icon_image(data[offset : offset + length], w, depth)
    spans.sort()
    require(all(a[1] <= b[0] for a, b in zip(spans, spans[1:])), "entries overlap")
    require(spans[0][0] >= 6 + 16 * count, "an entry overlaps the directory")
    expected = {(s, d) for s in ICON_SIZES for d in (8, 32)}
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
    for name, check in (("backdrop.bmp", check_backdrop), ("bar.bmp", check_bar)):
        try:
            check(read_bmp(folder / name))
        except ArtworkError as error:
            failures.append(f"{name}: {error}")
    faces = {
        f"{b}_{s}.bmp": (folder / f"{b}_{s}.bmp").read_bytes() for b in BUTTONS for s in STATES
    }
    failures += check_buttons(folder, faces)
    try:
        check_icon(folder / "vorlenta.ico")
    except (ArtworkError, struct.error) as error:
        failures.append(f"vorlenta.ico: {error}")
    if args.generator:
        failures += check_reproducible(folder, args.generator)
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
