#!/usr/bin/env python3
"""check_embedded.py PROGRAM FILE: fails unless PROGRAM carries FILE's bytes unchanged."""

import sys


def main():
    program, embedded = sys.argv[1:3]
    with open(program, "rb") as stub, open(embedded, "rb") as wanted:
        if stub.read().find(wanted.read()) < 0:
            print(f"{program} does not carry {embedded}", file=sys.stderr)
            return 1
    print(f"{program} carries {embedded}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
