#!/usr/bin/env python3
"""Checks what a program carries, byte for byte.

check_embedded.py PROGRAM [--carries FILE]... [--free-of FOLDER]... [--gresource]

--carries FILE    PROGRAM holds FILE's bytes unchanged.
--free-of FOLDER  no path of FOLDER occurs in PROGRAM, as UTF-8 or UTF-16 text, under the name
                  given or the one its symbolic links resolve to.
--gresource       --free-of also looks into every file of PROGRAM's GResource, which holds them
                  compressed; PROGRAM must have one.
"""

import argparse
import os
import shutil
import subprocess
import sys

# Enough of what surrounds a finding to tell which file or string it came from.
SHOWN_CONTEXT = 80
SHOWN_FINDINGS = 5


class CheckError(Exception):
    pass


def path_forms(folder):
    """The byte strings a path of FOLDER starts with, however a compiler or linker stored it."""
    forms = set()
    for name in {os.path.abspath(folder), os.path.realpath(folder)}:
        forms.add(name.encode())
        forms.add(name.encode("utf-16-le"))
    return forms


def findings(data, forms):
    """Each occurrence of one of `forms` in `data`, as offset and readable surroundings."""
    found = []
    for form in forms:
        start = data.find(form)
        while start >= 0:
            end = start + len(form)
            while end < len(data) and end - start < SHOWN_CONTEXT and 0x20 <= data[end] < 0x7F:
                end += 1
            found.append((start, data[start:end].decode("ascii", "replace")))
            start = data.find(form, start + 1)
    return sorted(found)


def gresource_files(program):
    """(resource path, uncompressed bytes) of every file in PROGRAM's GResource."""
    tool = shutil.which("gresource")
    if tool is None:
        raise CheckError("gresource (Debian package libglib2.0-bin) is needed to look inside "
                         f"the GResource of {program}")
    listing = subprocess.run([tool, "list", program], capture_output=True, text=True)
    paths = listing.stdout.split()
    if listing.returncode != 0 or not paths:
        raise CheckError(f"{program} has no GResource to look into: {listing.stderr.strip()}")
    for path in paths:
        extracted = subprocess.run([tool, "extract", program, path], capture_output=True)
        if extracted.returncode != 0:
            raise CheckError(f"cannot extract {path} from {program}: "
                             f"{extracted.stderr.decode(errors='replace').strip()}")
        yield path, extracted.stdout


def check_carries(program, content, wanted):
    with open(wanted, "rb") as file:
        if content.find(file.read()) < 0:
            return [f"{program} does not carry {wanted}"]
    print(f"{program} carries {wanted}")
    return []


def check_free_of(program, blobs, folder):
    forms = path_forms(folder)
    failures = []
    for where, data in blobs:
        found = findings(data, forms)
        for offset, text in found[:SHOWN_FINDINGS]:
            failures.append(f"{where} holds a path of {folder} at offset {offset}: {text}")
        if len(found) > SHOWN_FINDINGS:
            failures.append(f"{where} holds {len(found) - SHOWN_FINDINGS} more")
    if not failures:
        inside = f" and the {len(blobs) - 1} files of its GResource" if len(blobs) > 1 else ""
        print(f"{program}{inside}: free of {folder}")
    return failures


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("--carries", action="append", default=[], metavar="FILE")
    parser.add_argument("--free-of", action="append", default=[], metavar="FOLDER")
    parser.add_argument("--gresource", action="store_true")
    args = parser.parse_args()
    if not args.carries and not args.free_of:
        parser.error("nothing to check: give --carries or --free-of")

    with open(args.program, "rb") as file:
        content = file.read()
    failures = []
    for wanted in args.carries:
        failures += check_carries(args.program, content, wanted)
    if args.free_of:
        blobs = [(args.program, content)]
        try:
            if args.gresource:
                blobs += [(f"{args.program}:{path}", data)
                          for path, data in gresource_files(args.program)]
        except CheckError as error:
            failures.append(str(error))
        for folder in args.free_of:
            failures += check_free_of(args.program, blobs, folder)
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
