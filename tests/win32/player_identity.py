#!/usr/bin/env python3
"""A Windows player file that looks like its movie: vorlenta-pack build with --icon and the
version options, read back by readers that are not ours (icoutils' wrestool and icotool) and by
our own PE check, then signed and verified with osslsigncode.

player_identity.py --pack VORLENTA_PACK --stub STUB --sample SAMPLE.swf [--keep STUB_OUT]

With --keep, the stub proper of the player file packed with an icon and a version (all of it
before the movie's leading fields) is written to STUB_OUT, for the end-to-end run under Wine to
take as its stub: every scenario then plays a player file made from a stub whose resources were
rewritten, and the stub alone still carries no movie."""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

import check_stub_pe
from check_stub_pe import Problem, check
from signing import SigningTools

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16


def png(width, height, colour):
    """A PNG image of one colour, RGBA."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))
    row = b"\0" + bytes(colour) * width
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def dib(side, colour):
    """A 32-bit icon bitmap: BITMAPINFOHEADER (twice the height, for the mask), the pixels
    bottom-up, then the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, side, 2 * side, 1, 32, 0, 0, 0, 0, 0, 0)
    mask_row = (side + 31) // 32 * 4
    return header + bytes(colour) * side * side + b"\0" * mask_row * side


def ico(images):
    """An ICO file of (width, height, bit count, data) images."""
    offset = 6 + 16 * len(images)
    directory, body = b"", b""
    for width, height, bits, data in images:
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, bits,
                                 len(data), offset + len(body))
        body += data
    return struct.pack("<HHH", 0, 1, len(images)) + directory + body


def ico_images(data):
    """{(width, height): image bytes} of an ICO file."""
    _, kind, count = struct.unpack_from("<HHH", data)
    check(kind == 1, "not an icon file")
    found = {}
    for index in range(count):
        width, height, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data,
                                                                     6 + 16 * index)
        found[(width or 256, height or 256)] = data[offset:offset + size]
    return found


def run(command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def info_fields(pack, program):
    lines = run([pack, "info", program]).splitlines()
    return dict(line.split(": ", 1) for line in lines)


def check_icon(program, expected, work):
    """wrestool puts the icon group and its images back together as an ICO file, and icotool
    lists it: both must show the images packed, byte for byte."""
    extracted = os.path.join(work, "extracted.ico")
    subprocess.run(["wrestool", "-x", f"--type={RT_GROUP_ICON}", "-o", extracted, program],
                   check=True, capture_output=True)
    with open(extracted, "rb") as icon:
        found = ico_images(icon.read())
    check(found == ico_images(expected),
          f"the icon read back holds {sorted(found)}, not the images packed")
    listing = run(["icotool", "-l", extracted])
    sizes = sorted((int(line.split("--width=")[1].split()[0]),
                    int(line.split("--height=")[1].split()[0])) for line in listing.splitlines())
    check(sizes == sorted(ico_images(expected)), f"icotool lists {listing}")
    groups = run(["wrestool", "-l", f"--type={RT_GROUP_ICON}", program]).splitlines()
    check(len(groups) == 1, f"the player file has {len(groups)} icon groups, not 1")


def check_version(program, strings, numbers):
    with open(program, "rb") as player:
        data = player.read()
    check_stub_pe.check_layout(data)
    resources = check_stub_pe.PeFile(data).resources()
    (key, _, fixed, children), _ = check_stub_pe.version_blocks(
        check_stub_pe.one_resource(resources, RT_VERSION, 1))
    check(key == "VS_VERSION_INFO", f"the version resource starts with {key}")
    fields = struct.unpack_from("<13I", fixed)
    packed = (numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3])
    check(fields[0] == 0xFEEF04BD and fields[2:4] == packed and fields[4:6] == packed,
          f"the fixed version is {fields[2:6]}, not {packed}")
    found = {}
    for block_key, _, _, tables in children:
        if block_key == "StringFileInfo":
            for _, _, _, entries in tables:
                for name, _, value, _ in entries:
                    found[name] = value.decode("utf-16-le").rstrip("\0")
    check(found == strings, f"the version strings are {found}, not {strings}")
    # wrestool finds the same resource where the directory says it is.
    raw = subprocess.run(["wrestool", "-x", "-R", f"--type={RT_VERSION}", program],
                         check=True, capture_output=True).stdout
    check(raw == check_stub_pe.one_resource(resources, RT_VERSION, 1),
          "wrestool reads another version resource")


def scenarios(pack, stub, sample, work, keep):
    icon = ico([(16, 16, 32, dib(16, (0, 0, 255, 255))), (32, 32, 32, dib(32, (0, 255, 0, 255))),
                (256, 256, 32, png(256, 256, (255, 0, 0, 255)))])
    icon_path = os.path.join(work, "game.ico")
    with open(icon_path, "wb") as out:
        out.write(icon)
    program = os.path.join(work, "Game.exe")
    run([pack, "build", "--stub", stub, "--movie", sample, "--output", program,
         "--icon", icon_path, "--title", "Ünïcode Game", "--version", "2.5.1.7",
         "--company", "Acme Ltd", "--description", "A game of holidays",
         "--copyright", "© 2009 Acme Ltd"])
    strings = {"Comments": "Vorlenta movie player", "FileDescription": "A game of holidays",
               "ProductName": "Ünïcode Game", "FileVersion": "2.5.1.7",
               "ProductVersion": "2.5.1.7", "CompanyName": "Acme Ltd",
               "LegalCopyright": "© 2009 Acme Ltd"}
    check_icon(program, icon, work)
    check_version(program, strings, (2, 5, 1, 7))
    fields = info_fields(pack, program)
    check(fields.get("icon_sizes") == "16x16 32x32 256x256", f"info shows {fields}")
    for name, key in (("product_name", "ProductName"), ("file_version", "FileVersion"),
                      ("company_name", "CompanyName"), ("comments", "Comments"),
                      ("file_description", "FileDescription"),
                      ("legal_copyright", "LegalCopyright")):
        check(fields.get(name) == strings[key], f"info shows {name}: {fields.get(name)}")
    print("an icon and every version field read back by wrestool, icotool, our PE check and info")

    # By default the file is named after its movie, and the stub's version stays.
    plain = os.path.join(work, "Holiday.exe")
    movie = os.path.join(work, "Holiday.swf")
    shutil.copyfile(sample, movie)
    run([pack, "build", "--stub", stub, "--movie", movie, "--output", plain])
    fields = info_fields(pack, plain)
    check(fields.get("file_description") == "Holiday" and fields.get("product_name") == "Holiday"
          and fields.get("comments") == "Vorlenta movie player"
          and "legal_copyright" not in fields and "original_filename" not in fields,
          f"a player file packed without options shows {fields}")
    with open(plain, "rb") as player:
        check_stub_pe.check_layout(player.read())

    # A bare PNG image is an icon of one size.
    png_path = os.path.join(work, "badge.png")
    with open(png_path, "wb") as out:
        out.write(png(64, 48, (9, 9, 9, 255)))
    badge = os.path.join(work, "Badge.exe")
    run([pack, "build", "--stub", stub, "--movie", sample, "--output", badge, "--icon", png_path])
    check(info_fields(pack, badge).get("icon_sizes") == "64x48", "the PNG icon is not 64x48")
    print("a player file packed without options is named after its movie; a PNG is an icon")

    # Packed again, a player file keeps what it was not told to change, and signs as it did.
    again = os.path.join(work, "Again.exe")
    run([pack, "build", "--stub", program, "--movie", movie, "--output", again])
    check_icon(again, icon, work)
    tools = SigningTools(work)
    signed = os.path.join(work, "Game-signed.exe")
    tools.sign(program, signed)
    passed, output = tools.verify(signed)
    check(passed, f"osslsigncode does not verify the signed player file:\n{output}")
    check_icon(signed, icon, work)
    extracted = os.path.join(work, "out.swf")
    run([pack, "extract", signed, extracted])
    with open(extracted, "rb") as out, open(sample, "rb") as original:
        check(out.read() == original.read(), "the signed player file's movie differs")
    print("osslsigncode signs and verifies the player file; its movie and icon are found")
    if keep:
        with open(program, "rb") as player:
            data = player.read()
        # The trailer holds the length of the leading marker and the movie, then the marker; the
        # leading fields are where the marker lies (the stub's size and 4) and the marker.
        length, = struct.unpack_from("<I", data, len(data) - 8)
        check(data[-4:] == b"QZMK", "the player file ends without its marker")
        stub = data[:len(data) - length - 12]
        check(data[len(stub):len(stub) + 8] == struct.pack("<I", len(stub) + 4) + b"QZMK",
              "the movie's leading fields are not where the trailer says")
        with open(keep, "wb") as out:
            out.write(stub)
        check_stub_pe.check_layout(stub)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--pack", required=True)
    parser.add_argument("--stub", required=True)
    parser.add_argument("--sample", required=True)
    parser.add_argument("--keep")
    arguments = parser.parse_args()
    for tool in ("wrestool", "icotool"):
        if shutil.which(tool) is None:
            print(f"{tool} is missing: scripts/install-deps.sh tests installs icoutils",
                  file=sys.stderr)
            return 1
    with tempfile.TemporaryDirectory() as work:
        try:
            scenarios(arguments.pack, arguments.stub, arguments.sample, work, arguments.keep)
        except (Problem, struct.error, subprocess.CalledProcessError) as problem:
            detail = getattr(problem, "stderr", "") or ""
            print(f"FAILED: {problem} {detail}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
