#!/usr/bin/env python3
"""End-to-end tests of a movie's links on the Linux player: getURL asks the user, through a GTK
message box read back and answered through AT-SPI, and Open hands the address to the desktop's
handler, here a stand-in browser that only logs what it is given, so no real browser starts.

Run one case: links_e2e.py --player STUB --pack PACK --movie-maker MAKER CASE
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from e2e import (GREEN_CARD, START_DEADLINE, Player, Session, SessionBus)  # noqa: E402
from e2e_harness import check, holds_within, run_named_case, wait_for  # noqa: E402

# The test movie shows its green card from this frame on (e2e_movie.cpp): past every request
# made before it.
PAST_THE_REQUESTS = [(0.05, 0.05), (0.95, 0.95)]

STAND_IN_DESKTOP_FILE = """[Desktop Entry]
Type=Application
Name=Stand-in browser
Exec={program} %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;
"""


class StandInBrowser:
    """The desktop's handler for http, https and mailto addresses, in a configuration and data
    folder of the test's own: each address it is started with is one line of its log."""

    def __init__(self, session):
        self.log = os.path.join(session.folder, "opened.log")
        program = os.path.join(session.folder, "stand-in-browser")
        with open(program, "w") as script:
            script.write(f"#!/bin/sh\nprintf '%s\\n' \"$*\" >> '{self.log}'\n")
        os.chmod(program, 0o755)
        config = os.path.join(session.folder, "config")
        applications = os.path.join(session.folder, "data", "applications")
        os.makedirs(config)
        os.makedirs(applications)
        with open(os.path.join(applications, "vorlenta-stand-in-browser.desktop"), "w") as entry:
            entry.write(STAND_IN_DESKTOP_FILE.format(program=program))
        with open(os.path.join(config, "mimeapps.list"), "w") as defaults:
            defaults.write("[Default Applications]\n" + "".join(
                f"x-scheme-handler/{scheme}=vorlenta-stand-in-browser.desktop\n"
                for scheme in ("http", "https", "mailto")))
        self.env = dict(session.env, XDG_CONFIG_HOME=config,
                        XDG_DATA_HOME=os.path.dirname(applications), BROWSER=program)

    def opened(self):
        try:
            with open(self.log) as log:
                return log.read().splitlines()
        except FileNotFoundError:
            return []


def boxes(session, player):
    listing = session.run(["/usr/bin/python3", os.path.join(HERE, "atspi_dialog.py"),
                           str(player.process.pid), "list"], check=True).stdout
    return json.loads(listing)


def press(session, player, button):
    session.run(["/usr/bin/python3", os.path.join(HERE, "atspi_dialog.py"),
                 str(player.process.pid), "press", button], check=True)


def question(address):
    return {"texts": [f"Open {address} in your browser?"], "buttons": ["Cancel", "Open"]}


def links_player(session, name, browser, links):
    """A player whose movie asks for each (frame, address, target) of `links`."""
    actions = []
    for frame, address, target in links:
        actions += ["--geturl", str(frame), address, target]
    return Player(session, name, env=browser.env, actions=actions)


def wait_for_one_question(session, player, address):
    shown = wait_for(f"the question about {address}", lambda: boxes(session, player),
                     START_DEADLINE)
    check(shown == [question(address)], f"the player shows {shown}")


# The cases -----------------------------------------------------------------------------------

def case_link_asks_once_and_cancel_opens_nothing(session):
    with SessionBus(session):
        browser = StandInBrowser(session)
        player = links_player(session, "Links", browser, [
            (30, "https://example.org/first", "_blank")] + [
            (frame, f"https://example.org/again{frame}", "_blank") for frame in (31, 40, 60)])
        wait_for_one_question(session, player, "https://example.org/first")
        player.wait_for_movie_colour(GREEN_CARD, "the movie going on past its other requests",
                                     START_DEADLINE, points=PAST_THE_REQUESTS)
        shown = boxes(session, player)
        check(shown == [question("https://example.org/first")],
              f"asked again while the question was open: {shown}")

        press(session, player, "Cancel")
        wait_for("the question to go", lambda: boxes(session, player) == [])
        check(not holds_within(lambda: browser.opened() or boxes(session, player), 2.0),
              f"after Cancel: opened {browser.opened()}, showing {boxes(session, player)}")


def case_link_open_calls_the_system_handler(session):
    with SessionBus(session):
        browser = StandInBrowser(session)
        address = "https://example.org/scores?name=A%20B&level=2#top"
        player = links_player(session, "Links", browser, [(30, address, "_self")])
        wait_for_one_question(session, player, address)
        check(browser.opened() == [], f"opened before the answer: {browser.opened()}")
        press(session, player, "Open")
        wait_for("the stand-in browser to be given the address",
                 lambda: browser.opened() == [address])
        check(boxes(session, player) == [], f"still showing {boxes(session, player)}")
        check(player.process.poll() is None, "the player ended")


def case_link_refused_schemes_ask_nothing(session):
    with SessionBus(session):
        browser = StandInBrowser(session)
        refused = ["file:///etc/passwd", "vorlenta://player/Nabrix_Links.swf", "scores.html",
                   "ftp://example.org/", "https://www.bank.example@evil.example/",
                   "/usr/bin/xterm", "javascript:void(0)"]
        player = links_player(session, "Links", browser, [
            (25 + index, address, "_blank") for index, address in enumerate(refused)])
        player.wait_for_movie_colour(GREEN_CARD, "the movie going on past its requests",
                                     START_DEADLINE, points=PAST_THE_REQUESTS)
        check(boxes(session, player) == [], f"asked: {boxes(session, player)}")
        check(browser.opened() == [], f"opened {browser.opened()}")


if __name__ == "__main__":
    sys.exit(run_named_case(globals(), "--movie-maker", Session))
