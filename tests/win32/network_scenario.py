"""The Windows player's network reads under Wine, with the stand-in WebView2 runtime: the page
asks for what a movie reads from a loopback server started here, which sends no CORS header; the
player answers from the server itself, with the headers the page needs, and what it refuses
reaches no server."""

import re

from e2e_harness import check, wait_for
from plain_http_server import VARIABLES, PlainHttpServer

PAGE_ORIGIN = "https://vorlenta.invalid"


def answered(log):
    """The requests the page made through the player's handler: url -> (status, headers)."""
    answers = {}
    for line in log:
        found = re.match(r"fetch (\S+) -> (\d+) \[(.*)\] (\d+) bytes$", line)
        if found:
            answers[found.group(1)] = (int(found.group(2)), found.group(3))
    return answers


def network_reads(scenarios, player_class):
    with PlainHttpServer({"/vars.txt": ("text/plain", VARIABLES.encode())}) as server:
        base = server.base
        reads = [f"GET {base}vars.txt", f"POST {base}echo", f"GET {base}missing",
                 f"PUT {base}refused", f"DELETE {base}refused",
                 f"GET {PAGE_ORIGIN}/elsewhere.txt"]
        player = player_class(scenarios.session, scenarios.holiday, "webview2-network",
                              webview2_fetch="|".join(reads))
        window = wait_for("the window Vorlenta - Holiday",
                          lambda: scenarios.session.windows_named("Vorlenta - Holiday"))[0]
        player.wait_log("the movie's reads answered", lambda log: any(
            line.startswith(f"body of {reads[-1]}:") for line in log))
        log = player.log()
        answers = answered(log)
        for scheme in ("http", "https"):
            check(f"AddWebResourceRequestedFilter {scheme}://* context 0" in log,
                  f"the page's {scheme} requests are not the player's to answer")
        allowed = f"Access-Control-Allow-Origin: {PAGE_ORIGIN}|Cache-Control: no-store"
        check(answers.get(f"{base}vars.txt") ==
              (200, f"Content-Type: text/plain|Content-Length: {len(VARIABLES)}|{allowed}"),
              f"the read was answered {answers.get(f'{base}vars.txt')}")
        check(f"answer to {base}vars.txt deferred" in log and
              "a deferral completed off the player's thread" not in log,
              "the player did not answer the read later, on its own thread, as it waited")
        check(f"body of GET {base}vars.txt: {VARIABLES}" in log,
              "the page did not get the server's body: " +
              str([line for line in log if line.startswith("body of GET")]))
        check(f"body of POST {base}echo: answer=POST%20sent%20by%20POST" in log,
              "the POST's variables did not reach the server, or its answer the page")
        check(answers.get(f"{base}missing", (0,))[0] == 404,
              f"the server's 404 was answered {answers.get(f'{base}missing')}")
        check(answers.get(f"{base}refused", (0,))[0] == 403,
              f"a PUT was answered {answers.get(f'{base}refused')}, not refused")
        check(answers.get(f"{PAGE_ORIGIN}/elsewhere.txt", (0,))[0] == 404,
              "the page's own origin served a file that is not the page's")
        seen = server.seen()
        check([(r.method, r.path) for r in seen] == [("GET", "/vars.txt"), ("POST", "/echo"),
                                                     ("GET", "/missing")],
              f"the server was asked {seen}: a refused request reached it, or a read did not")
        check(not any("cookie" in name.lower() for r in seen for name in r.headers),
              "a cookie went with the movie's requests")
        scenarios.session.key(window, "alt+F4")
        check(player.wait_exit() == 0, "closing the window did not end the player cleanly")
