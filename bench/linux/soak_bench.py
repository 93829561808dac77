#!/usr/bin/env python3
"""Soak benchmark of the Linux player, in a private Xvfb with openbox, on the bundled sample: Stop,
then Play 1.2 s later, CYCLES times in a row, against a bare WebKitGTK view with Ruffle whose Stop
removes its Ruffle player and whose Play creates a new one. Every 10 cycles, the memory (PSS) of
each program's whole process tree (UI process and the engine's processes; the progress lines
give its anonymous part too, which other programs mapping the same libraries leave alone); every
cycle, the restart: the Play click to the movie's first frame on screen. The programs run at once,
each in an X server of its own, and take turns, ten cycles each; ROUNDS times. The report gives the
medians over the rounds and the ratios.

usage: soak_bench.py [BUILD_DIR] [CYCLES] [ROUNDS] [--player STUB]...
Each --player adds a player stub to compare (the first is BUILD_DIR's own), named by its path.
"""

import argparse
import contextlib
import os
import signal
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import launch_bench  # noqa: E402
from launch_bench import STAGE_CENTRE, TITLE_CARD, tree_pss_kib  # noqa: E402

EVERY = 10
HOLD_MS = "1000"  # the movie plays this long after its first frame is back, before Stop
# The faces of Stop and Play in the sample's window (the bare view puts its buttons there too).
STOP = ("383", "499")
PLAY = ("255", "499")
SHOWN_CYCLES = (0, 10, 30, 100, 200, 300)


class Soak:
    """One program under its probe in an X server of its own: the PSS in MiB after the first
    start and every EVERY cycles, and each restart in ms."""

    def __init__(self, name, session, probe, caption, cycles, command):
        self.name = name
        self.process = subprocess.Popen(
            [probe, caption, *STAGE_CENTRE, TITLE_CARD, *STOP, *PLAY, str(cycles), str(EVERY),
             HOLD_MS, "--", *command],
            env=session.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.pss = {}
        self.restarts = []
        self.pid = None

    def run_to_pause(self):
        """Lets the probe go on until it next pauses; False once it has ended."""
        if self.pss:
            self.process.stdin.write("\n")
            self.process.stdin.flush()
        for line in self.process.stdout:
            words = line.split()
            if words[0] == "pid":
                self.pid = int(words[1])
            elif words[0] == "restart_ms":
                self.restarts.append(float(words[2]))
            elif words[0] == "cycle":
                cycle = int(words[1])
                self.pss[cycle] = tree_pss_kib(self.pid) / 1024
                # The anonymous part does not change when other programs mapping the same libraries
                # start or end.
                anonymous = tree_pss_kib(self.pid, "Pss_Anon:") / 1024
                # As it goes, for a run cut short.
                recent = self.restarts[-EVERY:]
                restart = f", restart {statistics.median(recent):.0f} ms" if recent else ""
                print(f"{self.name}: cycle {cycle}: {self.pss[cycle]:.0f} MiB, anonymous "
                      f"{anonymous:.0f} MiB{restart}", file=sys.stderr, flush=True)
                return True
        self.process.wait()
        if self.process.returncode != 0:
            print(f"{self.name}: the run ended early, after {len(self.restarts)} cycles",
                  file=sys.stderr)
        return False

    def close(self):
        """Ends the probe and its program, however the run ends."""
        if self.process.poll() is None:
            if self.pid is not None:
                try:
                    os.killpg(self.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            self.process.kill()
            self.process.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("cycles", nargs="?", type=int, default=300)
    parser.add_argument("rounds", nargs="?", type=int, default=1)
    parser.add_argument("--player", action="append", default=[])
    options = parser.parse_args()
    # Ended from outside, it still ends its programs and X servers.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    build = os.path.abspath(options.build)
    probe = os.path.join(build, "bench", "linux", "vorlenta_soak_probe")
    ruffle = os.path.join(build, "resources", "web", "npm", "node_modules", "@ruffle-rs", "ruffle")
    sample = os.path.join(build, "sample.swf")
    stubs = {"vorlenta": os.path.join(build, "vorlenta-player")}
    for stub in options.player:
        stubs[os.path.abspath(stub)] = os.path.abspath(stub)

    variants = {}
    with contextlib.ExitStack() as sessions:
        for name, stub in stubs.items():
            session = sessions.enter_context(
                launch_bench.e2e.Session(launch_bench.Arguments(build)))
            player = os.path.join(session.folder, "Sample")
            subprocess.run([session.args.pack, "build", "--stub", stub, "--movie", sample,
                            "--output", player], check=True, capture_output=True)
            os.chmod(player, 0o755)
            variants[name] = (session, "Vorlenta - Sample", [player])
        variants["bare Ruffle page"] = (
            sessions.enter_context(launch_bench.e2e.Session(launch_bench.Arguments(build))),
            "Bare Ruffle cycler",
            [os.path.join(build, "bench", "linux", "vorlenta_bench_bare_ruffle_cycler"), ruffle,
             sample])
        results = {name: [] for name in variants}
        for _ in range(options.rounds):
            # All of them run at once, each in its own X server, and take turns: one goes through
            # its next ten cycles while the others wait with their movies playing, so that
            # whatever else loads the machine loads them alike.
            soaks = {}
            try:
                for name, (session, caption, command) in variants.items():
                    soaks[name] = Soak(name, session, probe, caption, options.cycles, command)
                running = list(soaks)
                while running:
                    running = [name for name in running if soaks[name].run_to_pause()]
            finally:
                for run in soaks.values():
                    run.close()
            for name, run in soaks.items():
                results[name].append({"pss": run.pss, "restarts": run.restarts})

    shown = [c for c in SHOWN_CYCLES if c <= options.cycles]

    def pss(name, cycle):
        values = [run["pss"][cycle] for run in results[name] if cycle in run["pss"]]
        return statistics.median(values) if values else float("nan")

    def growth(name):
        """The highest PSS after the first start, over the PSS then."""
        values = [max(run["pss"].values()) / run["pss"][0] for run in results[name]
                  if 0 in run["pss"]]
        return statistics.median(values) if values else float("nan")

    def restart(name, quantile):
        values = sorted(ms for run in results[name] for ms in run["restarts"])
        return values[min(len(values) - 1, int(quantile * len(values)))] if values else float("nan")

    print(f"{options.cycles} cycles (Stop, Play 1.2 s later), median of {options.rounds} rounds")
    print(f"PSS of the process tree, MiB, after cycle ...")
    print(f"{'':18}" + "".join(f"{c:>7}" for c in shown) + f"{'highest/0':>11}")
    for name in variants:
        print(f"{name[-18:]:18}" + "".join(f"{pss(name, c):7.0f}" for c in shown) +
              f"{growth(name):11.2f}")
    print("restart, Play click to first frame on screen")
    print(f"{'':18} {'median':>8} {'90 %':>8}")
    for name in variants:
        print(f"{name[-18:]:18} {restart(name, 0.5):5.0f} ms {restart(name, 0.9):5.0f} ms")
    print(f"memory: vorlenta highest / after first start = {growth('vorlenta'):.2f} (target 1.15)")
    print(f"memory: bare Ruffle page highest / after first start = "
          f"{growth('bare Ruffle page'):.2f}")
    print(f"restart: vorlenta / bare Ruffle page = "
          f"{restart('vorlenta', 0.5) / restart('bare Ruffle page', 0.5):.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
