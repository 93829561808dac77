#!/usr/bin/env python3
"""Makes the README's screenshots of the real player window (playing, stopped, full size) with the
bundled sample movie, in a private Xvfb with openbox. Usage: make_screenshots.py BUILD_DIR DOCS_DIR
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "linux"))
import e2e  # noqa: E402

# The sample's title card fills its first two seconds; the pictures show the rectangles after it.
TITLE_CARD = (0xFF, 0xD2, 0x00)


class Arguments:
    def __init__(self, build):
        self.player = os.path.join(build, "vorlenta-player")
        self.pack = os.path.join(build, "vorlenta-pack")


def sample_player(session, build):
    player = os.path.join(session.folder, "Sample")
    subprocess.run([session.args.pack, "build", "--stub", session.args.player, "--movie",
                    os.path.join(build, "sample.swf"), "--output", player], check=True,
                   capture_output=True)
    os.chmod(player, 0o755)
    return player


def save(session, window, path, scale=None):
    command = ["import", "-window", window, "-frame"] if window != "root" else [
        "import", "-window", "root"]
    if scale:
        command += ["-resize", scale]
    subprocess.run(command + ["-strip", "-colors", "128", path], env=session.env, check=True)


def main():
    build, docs = sys.argv[1], sys.argv[2]
    os.makedirs(docs, exist_ok=True)
    with e2e.Session(Arguments(build)) as session:
        player = e2e.Player(session, "Sample", sample_player(session, build))
        player.wait_for_movie_colour(TITLE_CARD, "the title card", e2e.START_DEADLINE)
        player.wait_for_movie_colour(e2e.BACKGROUND, "the rectangles after the title card")
        save(session, player.window, os.path.join(docs, "screenshot-playing.png"))
        player.press("stop")
        player.wait_for_movie_colour(e2e.WHITE, "the backdrop after Stop")
        save(session, player.window, os.path.join(docs, "screenshot-stopped.png"))
        player.press("play")
        player.wait_for_movie_colour(TITLE_CARD, "the title card again")
        player.wait_for_movie_colour(e2e.BACKGROUND, "the rectangles again")
        player.press("fullsize")
        e2e.wait_until("full screen", lambda: player.client() == e2e.Geometry(
            0, 0, e2e.SCREEN_WIDTH, e2e.SCREEN_HEIGHT))
        e2e.wait_until("the bar to go", lambda: e2e.close_to(session.screenshot().pixel(
            e2e.SCREEN_WIDTH // 2, e2e.SCREEN_HEIGHT - 5), e2e.BACKGROUND))
        save(session, "root", os.path.join(docs, "screenshot-fullsize.png"), scale="50%")
    return 0


if __name__ == "__main__":
    sys.exit(main())
