#!/usr/bin/env python3
"""Compresses the player stubs that vorlenta-pack.exe carries, at build time.

Usage: compress_stubs.py OUTPUT_FOLDER TARGET=STUB...

Writes OUTPUT_FOLDER/stubs.bin, the one resource that carries every stub that exists: a count,
then for each stub its target's number (1 linux, 2 windows, 3 windows-x64) and its size as a
32-bit little-endian number, then all of them one after another in one LZMA stream ("alone"
format, which the Windows build's liblzma decodes). One stream for all: the two Windows stubs
hold the same page bundle, which the second then costs next to nothing. A stub that is missing
is left out, and said so: that vorlenta-pack.exe refuses its --target. The file is written only
when the stubs change, so that unchanged stubs compile nothing again.
"""

import hashlib
import lzma
import os
import struct
import sys

TARGET_NUMBERS = {"linux": 1, "windows": 2, "windows-x64": 3}
PRESETS = {"linux": "linux", "windows": "win32", "windows-x64": "win64"}
# The dictionary reaches back over a whole stub; the decoder allocates all of it.
FILTERS = [{"id": lzma.FILTER_LZMA1, "preset": 9, "dict_size": 16 << 20}]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    carried = []
    for argument in sys.argv[2:]:
        target, _, stub = argument.partition("=")
        if not os.path.isfile(stub):
            print(f"vorlenta-pack.exe: no {target} stub at {stub} (build the preset "
                  f"{PRESETS[target]} first): this vorlenta-pack.exe refuses --target {target}")
            continue
        with open(stub, "rb") as source:
            carried.append((target, source.read()))

    index = struct.pack("<B", len(carried)) + b"".join(
        struct.pack("<BI", TARGET_NUMBERS[target], len(data)) for target, data in carried)
    digest = hashlib.sha256(index + b"".join(data for _, data in carried)).hexdigest()
    output = os.path.join(folder, "stubs.bin")
    stamp = os.path.join(folder, "stubs.sha256")
    try:
        with open(stamp, encoding="ascii") as recorded:
            if recorded.read() == digest and os.path.exists(output):
                return
    except FileNotFoundError:
        pass
    packed = lzma.compress(b"".join(data for _, data in carried), format=lzma.FORMAT_ALONE,
                           filters=FILTERS)
    with open(output + ".partial", "wb") as partial:
        partial.write(index + packed)
    os.replace(output + ".partial", output)
    with open(stamp, "w", encoding="ascii") as recorded:
        recorded.write(digest)
    sizes = ", ".join(f"{target} {len(data)}" for target, data in carried)
    print(f"vorlenta-pack.exe carries the stubs {sizes} bytes: {len(packed)} bytes compressed")


if __name__ == "__main__":
    main()
