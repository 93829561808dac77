#!/usr/bin/env python3
"""make_page_bundle.py OUTPUT PATH=FILE...: packs the page's files into one bundle.

The Windows players carry the bundle as one resource and serve its files from memory; the
Chromium test serves the same bytes. Each file is stored zlib-compressed unless that would not
make it smaller. Layout, all numbers little-endian:

    "VPB1", u32 file count,
    per file: u16 path length, path (ASCII, from "/"), u32 size, u32 stored size, u8 method
              (0 stored as is, 1 zlib),
    then the stored bytes of each file, in the same order.
"""

import os
import struct
import sys
import zlib

MAGIC = b"VPB1"
STORED, ZLIB = 0, 1


def main():
    output, entries = sys.argv[1], sys.argv[2:]
    table, blobs = [], []
    for entry in entries:
        path, _, source = entry.partition("=")
        with open(source, "rb") as file:
            data = file.read()
        packed = zlib.compress(data, 9)
        method, stored = (ZLIB, packed) if len(packed) < len(data) else (STORED, data)
        name = path.encode("ascii")
        table.append(struct.pack("<H", len(name)) + name +
                     struct.pack("<IIB", len(data), len(stored), method))
        blobs.append(stored)
    with open(output + ".new", "wb") as bundle:
        bundle.write(MAGIC + struct.pack("<I", len(entries)))
        bundle.writelines(table)
        bundle.writelines(blobs)
    os.replace(output + ".new", output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
