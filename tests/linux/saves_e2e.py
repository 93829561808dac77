#!/usr/bin/env python3
"""End-to-end tests of the movies' saves on Linux: the real player under Xvfb playing movies that
count in a SharedObject (saves_movie), started again and again, killed while it flushes, and given
a damaged saves file. Each test keeps its saves in a data folder of its own (XDG_DATA_HOME).

Run one case: saves_e2e.py --player STUB --pack PACK --saves-movie-maker MAKER CASE
"""

import base64
import os
import signal
import stat
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from e2e import START_DEADLINE, Session, player_lines, private_folders  # noqa: E402
from e2e_harness import Failure, check, run_named_case, wait_for  # noqa: E402
from saves_file import read_saves  # noqa: E402


def saved_count(path):
    """data.n of the SharedObject "save" in the saves file: Ruffle keeps the object as a SOL file
    in base64 under a key that ends in its name, and n in it as an AMF0 number."""
    entries = read_saves(path)
    keys = [key for key in entries if key.endswith("/save")]
    check(len(keys) == 1, f"the saves hold {sorted(entries)}, not one object named save")
    sol = base64.b64decode(entries[keys[0]])
    at = sol.find(b"\x00\x01n\x00")
    check(at >= 0, "the saved object has no number n")
    return int(struct.unpack(">d", sol[at + 4:at + 12])[0])


class SavesSession(Session):
    """A session whose players keep their saves in its own data folder."""

    def __enter__(self):
        super().__enter__()
        self.data = os.path.join(self.folder, "data")
        self.env = dict(self.env, XDG_DATA_HOME=self.data)
        return self

    def saves_file(self, name):
        return os.path.join(self.data, "vorlenta", f"Nabrix_{name}.saves")

    def make_saves_player(self, name, kind):
        movie = os.path.join(self.folder, f"{name}-{kind}.swf")
        subprocess.run([self.args.saves_movie_maker, kind, movie], check=True)
        player = os.path.join(self.folder, name)
        subprocess.run([self.args.pack, "build", "--stub", self.args.player, "--movie", movie,
                        "--output", player], check=True, capture_output=True)
        return player

    def count_once(self, name, env=None):
        """Starts the counting player `name` and waits for it to quit; its stderr lines."""
        process = self.start(self.make_saves_player(name, "count"), env)
        wait_for(f"{name} to count and quit", lambda: process.poll() is not None, START_DEADLINE)
        lines = player_lines(process)
        check(process.returncode == 0, f"{name} ended with status {process.returncode}: {lines}")
        return lines


def case_saves_counted_per_player_file(session):
    for start in (1, 2, 3):
        lines = session.count_once("Counter")
        check(not lines, f"start {start} wrote {lines}")
        count = saved_count(session.saves_file("Counter"))
        check(count == start, f"start {start} of Counter saved {count}")
    check(not session.count_once("Other"), "Other wrote on stderr")
    check(saved_count(session.saves_file("Other")) == 1, "another name did not start from 0")
    check(saved_count(session.saves_file("Counter")) == 3, "another name changed Counter's saves")

    folder = os.path.join(session.data, "vorlenta")
    check(stat.S_IMODE(os.stat(folder).st_mode) == 0o700, "the saves folder is not the user's own")
    check(stat.S_IMODE(os.stat(session.saves_file("Counter")).st_mode) == 0o600,
          "the saves file is not the user's own")
    # No engine profile, cache or partial write beside the saves.
    check(sorted(os.listdir(folder)) == ["Nabrix_Counter.saves", "Nabrix_Other.saves"],
          f"the saves folder holds {sorted(os.listdir(folder))}")
    check(not private_folders(session), f"left behind: {private_folders(session)}")

    # Without XDG_DATA_HOME, in the home folder's.
    home = os.path.join(session.folder, "home")
    os.mkdir(home)
    env = {key: value for key, value in session.env.items() if key != "XDG_DATA_HOME"}
    session.count_once("Counter", dict(env, HOME=home))
    check(saved_count(os.path.join(home, ".local", "share", "vorlenta",
                                   "Nabrix_Counter.saves")) == 1,
          "without XDG_DATA_HOME the saves are not in ~/.local/share/vorlenta")


def case_saves_survive_a_kill_while_flushing(session):
    process = session.start(session.make_saves_player("Looper", "flush-loop"))
    saves = session.saves_file("Looper")

    def flushed_often():
        try:
            return saved_count(saves) >= 200
        except (OSError, Failure):
            return False
    wait_for("the movie to flush 200 times", flushed_often, START_DEADLINE)
    os.kill(process.pid, signal.SIGKILL)
    process.wait()
    killed_at = saved_count(saves)
    check(killed_at >= 200, f"the saves read {killed_at} after the kill")

    lines = session.count_once("Looper")
    check(not lines, f"the start after the kill wrote {lines}")
    count = saved_count(saves)
    check(count == killed_at + 1, f"the start after the kill counted {count} from {killed_at}")


def case_saves_damaged_set_aside(session):
    saves = session.saves_file("Counter")
    os.makedirs(os.path.dirname(saves), mode=0o700)
    damaged = b"VSAV\x01\x00\x00\x00\x01\x00\x00\x00not what was written"
    with open(saves, "wb") as file:
        file.write(damaged)

    lines = session.count_once("Counter")
    check(len(lines) == 1 and "set aside as " in lines[0], f"the player wrote {lines}")
    aside = lines[0].split("set aside as ", 1)[1].split(",", 1)[0]
    check(os.path.dirname(aside) == os.path.dirname(saves), f"set aside elsewhere: {aside}")
    with open(aside, "rb") as file:
        check(file.read() == damaged, f"{aside} does not hold the damaged file")
    check(saved_count(saves) == 1, "the movie did not start without saves")


if __name__ == "__main__":
    sys.exit(run_named_case(globals(), "--saves-movie-maker", SavesSession))
