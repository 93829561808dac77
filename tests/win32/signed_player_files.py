#!/usr/bin/env python3
"""Windows player files and stubs signed with osslsigncode, as vorlenta-pack meets them.

A player file signed after packing keeps its signature valid, and vorlenta-pack info and extract
still find its movie, byte for byte, whatever padding the signing tool put before the table. A
signed stub, or a signed player file, given to build makes a player file without the signature:
the stub's own bytes with the security entry and the CheckSum cleared.
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile

from e2e_player import swf_rect
from signing import SigningTools, certificate_table


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def movie_of_length(extra):
    """An uncompressed movie with a 300 x 200 pixel stage whose length grows with `extra`: a
    Metadata tag of that many bytes."""
    body = swf_rect(0, 6000, 0, 4000) + struct.pack("<HH", 24 << 8, 1)
    body += struct.pack("<H", 77 << 6 | extra) + b"x" * extra + b"\x40\x00" + b"\x00\x00"
    return b"FWS" + bytes([10]) + struct.pack("<I", 8 + len(body)) + body


class PackTool:
    def __init__(self, path):
        self.path = path

    def run(self, *arguments):
        result = subprocess.run([self.path, *arguments], capture_output=True, text=True)
        check(result.returncode == 0, f"vorlenta-pack {' '.join(arguments)} ended with status "
              f"{result.returncode}: {result.stderr.strip()}")
        return result.stdout


def read(path):
    with open(path, "rb") as file:
        return file.read()


def write(path, data):
    with open(path, "wb") as file:
        file.write(data)


def without_checksum(data):
    at = certificate_table(data)["checksum"]
    return data[:at] + bytes(4) + data[at + 4:]


def signed_after_packing(pack, tools, stub, work):
    """Each padding the signing tool can put before the table, 0 to 7 bytes."""
    paddings = set()
    for extra in range(8):
        movie = os.path.join(work, f"movie-{extra}.swf")
        write(movie, movie_of_length(extra))
        unsigned = os.path.join(work, f"Show-{extra}.exe")
        signed = os.path.join(work, f"Show-{extra}-signed.exe")
        pack.run("build", "--stub", stub, "--movie", movie, "-o", unsigned)
        tools.sign(unsigned, signed)
        table = certificate_table(read(signed))
        check(table["offset"] + table["size"] == os.path.getsize(signed),
              f"{signed}: the signature does not end the file")
        paddings.add(table["offset"] - os.path.getsize(unsigned))
        passed, verdict = tools.verify(signed)
        check(passed, f"osslsigncode does not accept {signed}:\n{verdict}")
        check(pack.run("info", signed) == pack.run("info", unsigned),
              f"info reads {signed} otherwise than the unsigned file:\n{pack.run('info', signed)}")
        extracted = os.path.join(work, f"extracted-{extra}.swf")
        pack.run("extract", signed, extracted)
        check(read(extracted) == read(movie), f"the movie extracted from {signed} differs")
    check(paddings == set(range(8)), f"the signing tool padded by {sorted(paddings)} bytes only")


def signed_stub_to_build(pack, tools, stub, work):
    """A signed stub, then a player file signed after packing, each given to build."""
    movie = os.path.join(work, "movie.swf")
    write(movie, movie_of_length(3))
    reference = os.path.join(work, "Reference.exe")
    pack.run("build", "--stub", stub, "--movie", movie, "-o", reference)
    expected = without_checksum(read(reference))

    signed_stub = os.path.join(work, "signed-stub.exe")
    tools.sign(stub, signed_stub)
    signed_player = os.path.join(work, "signed-player.exe")
    other = os.path.join(work, "other.swf")
    write(other, movie_of_length(6))
    pack.run("build", "--stub", stub, "--movie", other, "-o", os.path.join(work, "Other.exe"))
    tools.sign(os.path.join(work, "Other.exe"), signed_player)

    for given in (signed_stub, signed_player):
        output = os.path.join(work, "Built-from-" + os.path.basename(given))
        pack.run("build", "--stub", given, "--movie", movie, "-o", output)
        built = read(output)
        check(built == expected, f"build with {os.path.basename(given)} did not give the unsigned "
              "stub's bytes with the movie")
        table = certificate_table(built)
        check(table["offset"] == table["size"] == 0, "the player file still names a signature")
        passed, _ = tools.verify(output)
        check(not passed, f"osslsigncode still finds a signature in what {given} gave")
        extracted = os.path.join(work, "extracted.swf")
        pack.run("extract", output, extracted)
        check(read(extracted) == read(movie), "the movie extracted from the built file differs")
        # The result can be signed anew.
        tools.sign(output, output + ".signed")
        passed, verdict = tools.verify(output + ".signed")
        check(passed, f"the player file made from {given} cannot be signed again:\n{verdict}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--stub", required=True)
    parser.add_argument("--host-build", required=True, help="the native build with vorlenta-pack")
    arguments = parser.parse_args()
    pack_path = os.path.join(arguments.host_build, "vorlenta-pack")
    if not os.path.exists(pack_path):
        print(f"{pack_path} is missing: build the preset linux first", file=sys.stderr)
        return 1
    pack = PackTool(pack_path)
    with tempfile.TemporaryDirectory(prefix="vorlenta-signing-") as work:
        try:
            tools = SigningTools(work)
            for name, step in (("signed after packing", signed_after_packing),
                               ("a signed stub given to build", signed_stub_to_build)):
                step(pack, tools, arguments.stub, work)
                print(f"ok   {name}", flush=True)
        except (Failure, RuntimeError, subprocess.CalledProcessError) as failure:
            detail = getattr(failure, "stderr", None)
            print(f"FAILED: {failure}{': ' + detail.decode().strip() if detail else ''}",
                  file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
