#!/usr/bin/env python3
"""End-to-end tests of a movie of several files on the Linux player: the multi-file game
(multi_file_movie) packed as a bundle, as a movie with a content folder, and as a bare movie with
its files beside the player file, with and without --files-beside. The game reports what it
loaded with fscommand("exec", ...), which the player refuses in one line on stderr that names the
argument. Every wait polls for a state with a generous deadline.

Run one case: content_e2e.py --player STUB --pack PACK --game-maker MAKER CASE
"""
import os
import shutil
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from e2e import START_DEADLINE, Player, Session  # noqa: E402
from e2e_harness import Failure, check, run_named_case, wait_for  # noqa: E402

# What the game reports when every file it asks for loads, and when none does.
LOADED = {"level2": "loaded", "data": "score=42&name=Vorlenta",
          "config": '<config level="3"/>', "music": "true"}
NOT_FOUND = {"data": "undefined", "config": "undefined", "music": "false"}
REPORT = 'vorlenta-player: the movie asked to start "vorlenta-result '


class Reports:
    """The game's reports, read from the player's stderr as they come."""

    def __init__(self, process):
        self.results = {}
        self.lines = []

        def read():
            for line in process.stderr:
                self.lines.append(line.rstrip("\n"))
                if line.startswith(REPORT):
                    name, _, value = line[len(REPORT):].partition(" ")
                    self.results[name] = value[:value.rfind('" (FSCommand exec)')]
        threading.Thread(target=read, daemon=True).start()

    def wait_for(self, names):
        try:
            return wait_for(f"the game's reports of {sorted(names)}",
                            lambda: all(n in self.results for n in names) and dict(self.results),
                            START_DEADLINE)
        except Failure as failure:
            raise Failure(f"{failure}; it reported {self.results}, the player wrote "
                          f"{self.lines}") from None


def write_game(session, folder):
    subprocess.run([session.args.game_maker, folder], check=True)
    # Beside the game's folder: what no address of the game may reach.
    with open(os.path.join(os.path.dirname(folder), "secret.txt"), "w") as secret:
        secret.write("the user's secret")


def pack(session, output, *options):
    subprocess.run([session.args.pack, "build", "--stub", session.args.player, *options,
                    "--output", output], check=True, capture_output=True)
    os.chmod(output, 0o755)
    return output


def play(session, name, player_file, cwd=None):
    process = subprocess.Popen([player_file], env=session.env, cwd=cwd or session.folder,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                               start_new_session=True)
    session.players.append(process)
    reports = Reports(process)
    Player(session, name, process=process)
    return reports


def expect(reports, expected):
    got = reports.wait_for(set(expected) | {"flashvar"})
    for name, value in expected.items():
        check(got.get(name) == value, f"the game reported {name} as {got.get(name)!r}, "
                                      f"not {value!r}: {got}")
    return got


def case_content_bundle(session):
    bundle = os.path.join(session.folder, "Game.ruf")
    write_game(session, os.path.join(bundle, "content"))
    with open(os.path.join(bundle, "ruffle-bundle.toml"), "w") as description:
        description.write('[bundle]\nname = "Game"\nurl = "file:///main.swf"\n\n'
                          '[player.parameters]\nlevel = "7"\n')
    player = pack(session, os.path.join(session.folder, "Bundled"), "--bundle", bundle)
    # Played from elsewhere, with nothing beside it: everything comes from inside it.
    elsewhere = os.path.join(session.folder, "elsewhere")
    os.mkdir(elsewhere)
    moved = shutil.move(player, os.path.join(elsewhere, "Bundled"))
    shutil.rmtree(bundle)
    got = expect(play(session, "Bundled", moved), LOADED)
    check(got["flashvar"] == "7", f"the FlashVars value came as {got['flashvar']!r}")


def case_content_folder(session):
    game = os.path.join(session.folder, "game")
    write_game(session, game)
    player = pack(session, os.path.join(session.folder, "elsewhere-Content"), "--movie",
                  os.path.join(game, "main.swf"), "--content", game)
    shutil.rmtree(game)
    got = expect(play(session, "elsewhere-Content", player), LOADED)
    check(got["flashvar"] == "undefined", f"a FlashVars value came: {got['flashvar']!r}")


def case_content_files_beside(session):
    game = os.path.join(session.folder, "game")
    write_game(session, game)
    player = pack(session, os.path.join(game, "Beside"), "--movie",
                  os.path.join(game, "main.swf"), "--files-beside")
    # Started from another working folder: the player file's own folder counts.
    expect(play(session, "Beside", player, cwd=session.folder), LOADED)


def case_content_files_beside_not_opened(session):
    game = os.path.join(session.folder, "game")
    write_game(session, game)
    player = pack(session, os.path.join(game, "Closed"), "--movie",
                  os.path.join(game, "main.swf"))
    reports = play(session, "Closed", player, cwd=game)
    # The movie itself plays; what it asks for is not found, the level it loads never reports.
    got = expect(reports, NOT_FOUND)
    check("level2" not in got, f"the level loaded without --files-beside: {got}")


if __name__ == "__main__":
    sys.exit(run_named_case(globals(), "--game-maker", Session))
