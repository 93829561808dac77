#!/usr/bin/env python3
"""Launch benchmarks of the Linux player, in a private Xvfb with openbox, on the bundled sample:
launch to window mapped and launch to the movie's first frame on screen, against an empty GTK
window and a bare WebKitGTK view that loads Ruffle with the same movie; medians of the runs, taken
in turns, and the peak memory (PSS) of each program's whole process tree.

usage: launch_bench.py [BUILD_DIR] [RUNS]
"""

import os
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "linux"))
import e2e  # noqa: E402

TITLE_CARD = "FFD200"  # the sample's first frames
STAGE_CENTRE = ("320", "240")
HOLD_MS = "2000"  # long enough to see the memory the playing movie takes


class Arguments:
    def __init__(self, build):
        self.player = os.path.join(build, "vorlenta-player")
        self.pack = os.path.join(build, "vorlenta-pack")


def tree_pss_kib(session_id):
    total = 0
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            if int(fields[3]) != session_id:
                continue
            with open(f"/proc/{entry}/smaps_rollup") as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except (OSError, IndexError, ValueError):
            continue
    return total


def measure(session, probe, caption, point, colour, hold, command):
    process = subprocess.Popen([probe, caption, *point, colour, hold, "--", *command],
                               env=session.env, stdout=subprocess.PIPE, text=True)
    figures = {}
    peak = [0]
    first = process.stdout.readline().split()
    pid = int(first[1])

    def sample():
        while process.poll() is None:
            peak[0] = max(peak[0], tree_pss_kib(pid))
            time.sleep(0.1)
    sampler = threading.Thread(target=sample)
    sampler.start()
    for line in process.stdout:
        name, value = line.split()
        figures[name] = float(value)
    process.wait()
    sampler.join()
    figures["pss_mib"] = peak[0] / 1024
    return figures


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    probe = os.path.join(build, "bench", "linux", "vorlenta_launch_probe")
    ruffle = os.path.join(build, "resources", "web", "npm", "node_modules", "@ruffle-rs", "ruffle")
    sample = os.path.join(build, "sample.swf")
    with e2e.Session(Arguments(build)) as session:
        player = os.path.join(session.folder, "Sample")
        subprocess.run([session.args.pack, "build", "--stub", session.args.player, "--movie",
                        sample, "--output", player], check=True, capture_output=True)
        os.chmod(player, 0o755)
        variants = {
            "vorlenta": ("Vorlenta - Sample", STAGE_CENTRE, TITLE_CARD, HOLD_MS, [player]),
            "empty GTK window": ("Empty window", ("0", "0"), "-", HOLD_MS,
                                 [os.path.join(build, "bench", "linux",
                                               "vorlenta_bench_empty_window")]),
            "bare Ruffle view": ("Bare Ruffle view", STAGE_CENTRE, TITLE_CARD, HOLD_MS,
                                 [os.path.join(build, "bench", "linux",
                                               "vorlenta_bench_bare_ruffle_view"), ruffle,
                                  sample]),
        }
        results = {name: [] for name in variants}
        for _ in range(runs):
            for name, variant in variants.items():
                results[name].append(measure(session, probe, *variant))

    def median(name, key):
        values = [run[key] for run in results[name] if key in run]
        return statistics.median(values) if values else float("nan")

    print(f"median of {runs} runs, launch to ...")
    print(f"{'':18} {'window mapped':>14} {'first frame':>12} {'peak PSS':>10}")
    for name in variants:
        print(f"{name:18} {median(name, 'mapped_ms'):11.0f} ms {median(name, 'frame_ms'):9.0f} ms"
              f" {median(name, 'pss_mib'):6.0f} MiB")
    print(f"mapped: vorlenta / empty window = "
          f"{median('vorlenta', 'mapped_ms') / median('empty GTK window', 'mapped_ms'):.2f}"
          f" (target 1.5)")
    print(f"first frame: vorlenta / bare Ruffle view = "
          f"{median('vorlenta', 'frame_ms') / median('bare Ruffle view', 'frame_ms'):.2f}"
          f" (target 1.1)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
