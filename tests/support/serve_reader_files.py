#!/usr/bin/env python3
"""Serves what the network movie reads (plain_http_server.reader_files) on 127.0.0.1, for a test
in another language: prints the server's base URL on the first line, then a line for each report
the movie sends: "right" once a report holds every body, else "wrong" and what it has wrong. Ends
when its standard input closes.

usage: serve_reader_files.py CHILD_MOVIE FOLDER"""

import json
import sys

from plain_http_server import PlainHttpServer, reader_files, wrong_in


def main():
    child, folder = sys.argv[1:3]
    with PlainHttpServer(reader_files(folder, child)) as server:
        server.on_report = lambda report: print(
            "right" if not wrong_in(report) else f"wrong {json.dumps(wrong_in(report))}",
            flush=True)
        print(server.base, flush=True)
        sys.stdin.read()
    return 0


if __name__ == "__main__":
    sys.exit(main())
