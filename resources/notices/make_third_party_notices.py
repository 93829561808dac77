#!/usr/bin/env python3
"""Writes THIRD-PARTY-NOTICES: our own licence, then the notice of every component that a player
file carries, taken from the component itself wherever it ships one.

    make_third_party_notices.py --license LICENSE --ruffle DIR --zlib-header zlib.h
        --gcc-copyright FILE --mingw-copyright FILE OUTPUT
"""

import argparse
import json
import re
import sys

RULE = "=" * 78


def read(path):
    with open(path, encoding="utf-8") as source:
        return source.read()


def zlib_notice(header):
    """The licence comment that opens zlib.h, without its leading spaces."""
    comment = re.match(r"/\*(.*?)\*/", read(header), re.DOTALL)
    if not comment:
        raise SystemExit(f"{header}: no opening licence comment")
    lines = comment.group(1).strip("\n").splitlines()
    # The comment's last paragraph is about the data format, not the licence.
    text = "\n".join(line[2:] if line.startswith("  ") else line.strip() for line in lines)
    return text.split("\n\n\nThe data format")[0].rstrip() + "\n"


def gcc_exception(copyright_file):
    text = read(copyright_file)
    start = text.find("GCC RUNTIME LIBRARY EXCEPTION")
    end = text.find("2. No Weakening of GCC Copyleft.", start)
    if start < 0 or end < 0:
        raise SystemExit(f"{copyright_file}: no GCC Runtime Library Exception")
    end = text.find("\n\n\n", end)
    return text[start:end].rstrip() + "\n"


def debian_license_paragraph(copyright_file, name):
    """The text of the first 'License: NAME' paragraph of a Debian copyright file."""
    lines = read(copyright_file).splitlines()
    try:
        start = lines.index(f"License: {name}")
    except ValueError:
        raise SystemExit(f"{copyright_file}: no License: {name} paragraph") from None
    body = []
    for line in lines[start + 1:]:
        if not line.startswith(" "):
            break
        body.append("" if line.strip() == "." else line[1:])
    return "\n".join(body).rstrip() + "\n"


def section(title, used, text):
    return f"{RULE}\n{title}\n{used}\n{RULE}\n\n{text.rstrip()}\n\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--license", required=True, help="our own LICENSE")
    parser.add_argument("--ruffle", required=True, help="the installed @ruffle-rs/ruffle package")
    parser.add_argument("--zlib-header", required=True)
    parser.add_argument("--gcc-copyright", required=True)
    parser.add_argument("--mingw-copyright", required=True)
    parser.add_argument("output")
    arguments = parser.parse_args()

    package = json.loads(read(f"{arguments.ruffle}/package.json"))
    zlib_version = re.search(r'#define ZLIB_VERSION "([^"]+)"', read(arguments.zlib_header))

    notices = (
        "Vorlenta and the third-party components that every Vorlenta player file carries.\n\n"
        + section("Vorlenta", "The player stubs and vorlenta-pack.", read(arguments.license))
        + section(f"Ruffle {package['version']} ({package['name']}), licensed {package['license']}",
                  "The Flash engine of the Linux player, embedded in it.",
                  read(f"{arguments.ruffle}/LICENSE_MIT") + "\n\n"
                  + read(f"{arguments.ruffle}/LICENSE_APACHE"))
        + section(f"zlib {zlib_version.group(1) if zlib_version else ''}".rstrip(),
                  "Reads compressed movies; linked into the Windows players.",
                  zlib_notice(arguments.zlib_header))
        + section("liblzma (XZ Utils)",
                  "Reads LZMA-compressed movies; linked into the Windows players.",
                  "liblzma has been put into the public domain by its authors.\n")
        + section("The GCC runtime libraries (libstdc++, libgcc)",
                  "Linked into the Windows players under the GCC Runtime Library Exception.",
                  "Copyright (C) Free Software Foundation, Inc. Licensed under the GNU General "
                  "Public License,\nversion 3, with this exception:\n\n"
                  + gcc_exception(arguments.gcc_copyright))
        + section("The mingw-w64 runtime",
                  "Start-up code and import libraries linked into the Windows players.",
                  "Copyright (c) 2009-2016 the mingw-w64 project. Zope Public License 2.1:\n\n"
                  + debian_license_paragraph(arguments.mingw_copyright, "ZPL-2.1"))
    )
    with open(arguments.output, "w", encoding="utf-8") as output:
        output.write(notices.rstrip() + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
