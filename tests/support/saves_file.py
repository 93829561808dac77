"""The players' saves files, read as the players write them."""

import struct
import zlib

from e2e_harness import check


def read_saves(path):
    """The entries of a saves file, by key: "VSAV", format 1, the count, each key and value after
    its length, and the CRC-32 of all that; numbers 32-bit little-endian."""
    with open(path, "rb") as file:
        data = file.read()
    check(len(data) >= 16, f"{path} is {len(data)} bytes long")
    check(zlib.crc32(data[:-4]) == struct.unpack("<I", data[-4:])[0],
          f"{path} does not match its checksum")
    check(data[:8] == b"VSAV\x01\x00\x00\x00", f"{path} starts with {data[:8]!r}")
    (count,), at, entries = struct.unpack("<I", data[8:12]), 12, {}
    for _ in range(count):
        parts = []
        for _ in range(2):
            (length,) = struct.unpack("<I", data[at:at + 4])
            parts.append(data[at + 4:at + 4 + length].decode())
            at += 4 + length
        entries[parts[0]] = parts[1]
    check(at == len(data) - 4, f"{path} holds more than its entries")
    return entries
