"""The links a movie asks to open, on a Windows player that plays through the stand-in WebView2
runtime, which posts them as the page does ("link ADDRESS"). Wine's winebrowser, which the shell
opens http, https and mailto addresses with, is pointed at a stand-in browser that only logs what
it is given, so no real browser starts."""

import os
import urllib.parse

from e2e_harness import check, holds_within, wait_for

REFUSED = ["file:///C:/windows/system32/calc.exe", "https://vorlenta.invalid/Nabrix_Links.swf",
           r"C:\windows\system32\calc.exe", "https://www.bank.example@evil.example/",
           "javascript:alert(1)", "https://example.org/\nsecond line"]


def page_posts(addresses):
    return "\n".join(f"link {urllib.parse.quote(address, safe='')}" for address in addresses)


class StandInBrowser:
    def __init__(self, scenarios):
        self.log = os.path.join(scenarios.work, "opened.log")
        program = os.path.join(scenarios.work, "stand-in-browser")
        with open(program, "w") as script:
            script.write(f"#!/bin/sh\nprintf '%s\\n' \"$*\" >> '{self.log}'\n")
        os.chmod(program, 0o755)
        for value in ("Browsers", "Mailers"):
            scenarios.session.reg("add", r"HKCU\Software\Wine\WineBrowser", "/v", value, "/d",
                                  program, "/f")

    def opened(self):
        try:
            with open(self.log) as log:
                return log.read().splitlines()
        except FileNotFoundError:
            return []


def ask(scenarios, player_class, name, addresses):
    """Starts NAME.exe, whose page posts `addresses` once its movie is loaded, and waits for the
    one question; returns the player and its box."""
    player = player_class(scenarios.session, scenarios.movie_player(name, []), name.lower(),
                          extra_env={"FAKE_WEBVIEW2_MOVIE_POSTS": page_posts(addresses)})
    box = wait_for("the question", lambda: scenarios.session.windows_named(name))
    check(len(box) == 1, f"{len(box)} questions at once")
    return player, box[0]


def close(scenarios, player, name):
    window = scenarios.session.windows_named(f"Vorlenta - {name}")[0]
    scenarios.session.key(window, "alt+F4")
    check(player.wait_exit() == 0, "closing the window did not end the player cleanly")


def movie_links(scenarios, player_class):
    """Refused addresses ask nothing; the first link that may open is asked about once, whatever
    follows while the question shows; Cancel opens nothing, Open hands it to the browser."""
    browser = StandInBrowser(scenarios)
    first = "https://example.org/first"
    player, box = ask(scenarios, player_class, "Links",
                      REFUSED + [first, "https://example.org/again", "mailto:a@example.org"])
    player.wait_log("every link posted", lambda log: "page posts link mailto%3Aa%40example.org" in log)
    check(player.messages() == [f"Open {first} in your browser?"],
          f"the player asked {player.messages()}")
    check(len(scenarios.session.windows_named("Links")) == 1, "asked twice at once")
    scenarios.session.key(box, "Escape")
    wait_for("the question to go", lambda: not scenarios.session.windows_named("Links"))
    check(not holds_within(lambda: browser.opened() or scenarios.session.windows_named("Links"),
                           2.0),
          f"after Cancel: opened {browser.opened()}, asked {player.messages()}")
    close(scenarios, player, "Links")

    address = "https://example.org/scores?name=A%20B&level=2"
    player, box = ask(scenarios, player_class, "Opener", [address])
    check(player.messages() == [f"Open {address} in your browser?"],
          f"the player asked {player.messages()}")
    scenarios.session.key(box, "o")
    wait_for("the stand-in browser to be given the address", lambda: browser.opened())
    check(browser.opened() == [address], f"the browser was given {browser.opened()}")
    close(scenarios, player, "Opener")
