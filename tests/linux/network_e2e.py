#!/usr/bin/env python3
"""End to end, the Linux player's movie reads from a loopback HTTP server started here, which
sends no CORS header, as ordinary servers do not: loadVariables, LoadVars.load, sendAndLoad by
POST and by GET, XML.load, loadMovie of an SWF and of a PNG image, and Sound.loadSound. The movie
(network_movie) reports what each load brought to the same server every second; the test waits
until a report holds every body the server sent, and checks what the server was sent. Then an
ActionScript 3 movie's URLLoader reads, and its listener reports the body.

Run: network_e2e.py --player STUB --pack PACK --network-movie-maker MAKER
"""

import argparse
import os
import subprocess
import sys
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from e2e import START_DEADLINE, Player, Session  # noqa: E402
from e2e_harness import Failure, check, run_twice_at_most, wait_for  # noqa: E402
from plain_http_server import VARIABLES, PlainHttpServer, reader_files, wrong_in  # noqa: E402


def reads_everything(session):
    maker = session.args.network_movie_maker
    child = os.path.join(session.folder, "child.swf")
    subprocess.run([maker, "child", child], check=True)
    with PlainHttpServer(reader_files(session.folder, child)) as server:
        movie = os.path.join(session.folder, "Reader.swf")
        subprocess.run([maker, "reader", movie, server.base], check=True)
        player_file = os.path.join(session.folder, "Reader")
        subprocess.run([session.args.pack, "build", "--stub", session.args.player, "--movie",
                        movie, "--output", player_file], check=True, capture_output=True)
        Player(session, "Reader", player_file=player_file)
        try:
            wait_for("a report with every body the server sent",
                     lambda: not wrong_in(server.last_report()), START_DEADLINE)
        except Failure:
            raise Failure(f"the movie's last report has wrong {wrong_in(server.last_report())}; "
                          f"the server was asked {server.seen()}") from None
        posted = [r for r in server.seen() if r.method == "POST" and r.path == "/echo"]
        check(posted and urllib.parse.parse_qs(posted[0].body.decode()).get("question") ==
              ["sent by POST"],
              f"the POST to /echo carried {posted[0].body if posted else 'nothing'}")
        print(f"every load read its body: {server.last_report()}", flush=True)

        # ActionScript 3: a URLLoader's read, reported by its listener.
        movie = os.path.join(session.folder, "Loader.swf")
        subprocess.run([maker, "url-loader", movie, server.base], check=True)
        player_file = os.path.join(session.folder, "Loader")
        subprocess.run([session.args.pack, "build", "--stub", session.args.player, "--movie",
                        movie, "--output", player_file], check=True, capture_output=True)
        Player(session, "Loader", player_file=player_file)
        reported = wait_for("the URLLoader's report", lambda: next(
            (report for report in server.reports_so_far() if "urlLoader" in report), None),
            START_DEADLINE)
        check(reported["urlLoader"] == VARIABLES, f"the URLLoader read {reported['urlLoader']!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--player", required=True)
    parser.add_argument("--pack", required=True)
    parser.add_argument("--network-movie-maker", required=True)
    args = parser.parse_args()

    def run_once():
        with Session(args) as session:
            reads_everything(session)
        print("passed: network_reads")
        return 0
    return run_twice_at_most(run_once)


if __name__ == "__main__":
    sys.exit(main())
