#!/usr/bin/env python3
"""Benchmarks of the Linux player, in a private Xvfb with openbox, against an empty GTK window and
a bare WebKitGTK view that loads Ruffle with the same movie. Every figure is a median of runs
taken in turns, so that whatever else loads the machine weighs on each program alike.

- launch: launch to window mapped and launch to the bundled sample's first frame on screen, the
  peak memory (PSS) of each program's whole process tree, and where the player's time goes (its
  engine reports each step of the start with VORLENTA_STARTUP_TRACE); the player also runs with
  WebKit's sandbox off, for what the sandbox costs;
- steady: frames shown a second and frames skipped over 10 s of a movie busy in ActionScript and
  in drawing (heavy_movie.cpp), the player against the bare view;
- stress: STARTS starts of the player while busy loops load the machine, how many reached the
  first frame, and how many needed the player's own restart of a stalled start (on a page opened
  afresh in a new web process) and still reached it.

With --renderer, the player (and only the player) runs with VORLENTA_RENDERER=NAME. With
--sound, every program plays into a PulseAudio server of the benchmark's own (a null sink), and
the launch is measured with a movie that plays a tone from its first frame (sound_movie.cpp)
instead of the silent sample.

usage: launch_bench.py [--build DIR] [--runs N] [--steady-runs N] [--starts N] [--load N]
                       [--renderer wgpu-webgl|webgl|canvas] [--sound] [launch] [steady] [stress]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "linux"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))
import e2e  # noqa: E402
from audio_server import AudioServer  # noqa: E402

TITLE_CARD = "FFD200"  # the sample's first frames
TONE_BACKGROUND = "1E5AA8"  # the tone movie's only colour
STAGE_CENTRE = ("320", "240")
PATCH_CENTRE = ("32", "32")  # the heavy movie's frame counter
HOLD_MS = "2000"  # long enough to see the memory the playing movie takes
STEADY_SECONDS = "10"
STEADY_FIGURES = ("shown_fps", "dropped_frames")  # frame_probe's
# The player's steps, in order, as its engine reports them.
STEPS = ["host", "page", "engine", "request", "movie", "frame"]
# The launch's figures in the order they come, and what each span up to them is.
BREAKDOWN = [
    ("mapped_ms", "process start, window mapped"),
    ("startup_host_ms", "engine module loaded"),
    ("startup_page_ms", "web process up, page open"),
    ("startup_engine_ms", "Ruffle's engine compiled"),
    ("startup_request_ms", "Ruffle instance made, movie asked"),
    ("startup_movie_ms", "movie read"),
    ("startup_frame_ms", "first frame drawn"),
    ("frame_ms", "first frame on screen"),
]

TARGETS = {"first frame": 0.5, "window mapped": 1.5, "steady fps": 0.95, "peak PSS": 1.1,
           "first frame with sound": 1.05}


class Arguments:
    def __init__(self, build):
        self.player = os.path.join(build, "vorlenta-player")
        self.pack = os.path.join(build, "vorlenta-pack")


def tree_pss_kib(session_id, field="Pss:"):
    """The PSS, or with field "Pss_Anon:" its part that is no file's, of every process of the
    session, in KiB."""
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
                    if line.startswith(field):
                        total += int(line.split()[1])
        except (OSError, IndexError, ValueError):
            continue
    return total


def figures_of(text):
    """The "name value" lines of a probe and of the player's start-up trace."""
    figures = {}
    for line in text.splitlines():
        parts = line.split()
        if len(parts) != 2 or not (parts[0].endswith("_ms") or parts[0] in STEADY_FIGURES):
            continue
        try:
            figures[parts[0]] = float(parts[1])
        except ValueError:
            pass
    return figures


def stalls_of(trace):
    """The step after which each stall of the player's start came, in order ("launch" for one
    before any step)."""
    stalls, last = [], "launch"
    for line in trace.splitlines():
        step = line.split()[0] if line.split() else ""
        if step == "startup_stalled_ms":
            stalls.append(last)
        elif step.startswith("startup_") and step.endswith("_ms"):
            last = step[len("startup_"):-len("_ms")]
    return stalls


def measure_launch(session, probe, caption, point, colour, hold, command, env=None):
    """Times to mapped and first frame, peak PSS, and the start-up steps, from the launch."""
    # The trace goes to a file: the probe's own lines are read as they come, through one reader.
    with tempfile.TemporaryFile("w+") as trace:
        process = subprocess.Popen([probe, caption, *point, colour, hold, "--", *command],
                                   env=dict(env or session.env, VORLENTA_STARTUP_TRACE="1"),
                                   stdout=subprocess.PIPE, stderr=trace, text=True)
        peak = [0]
        pid = int(process.stdout.readline().split()[1])

        def sample():
            while process.poll() is None:
                peak[0] = max(peak[0], tree_pss_kib(pid))
                time.sleep(0.1)
        sampler = threading.Thread(target=sample)
        sampler.start()
        out = process.stdout.read()
        process.wait()
        sampler.join()
        trace.seek(0)
        traced = trace.read()
        figures = figures_of(out + traced)
    start = figures.pop("clock_ms", 0)
    figures["stalled_after"] = stalls_of(traced)
    for step in STEPS + ["stalled"]:
        if f"startup_{step}_ms" in figures:
            figures[f"startup_{step}_ms"] -= start
    figures["pss_mib"] = peak[0] / 1024
    return figures


def measure_steady(session, probe, caption, command, env=None):
    result = subprocess.run([probe, caption, *PATCH_CENTRE, STEADY_SECONDS, "--", *command],
                            env=env or session.env, capture_output=True, text=True)
    return figures_of(result.stdout)


def median(runs, key):
    values = [run[key] for run in runs if key in run]
    return statistics.median(values) if values else float("nan")


def ratio(line, value, base):
    target = TARGETS[line]
    better = value <= target * base if line != "steady fps" else value >= target * base
    return f"{line}: {value / base:.2f} (target {target}{'' if better else ', missed'})"


def player_file(session, build, movie, name):
    player = os.path.join(session.folder, name)
    subprocess.run([session.args.pack, "build", "--stub", session.args.player, "--movie", movie,
                    "--output", player], check=True, capture_output=True)
    os.chmod(player, 0o755)
    return player


def launch(session, build, runs, player_env, sound):
    probe = os.path.join(build, "bench", "linux", "vorlenta_launch_probe")
    ruffle = os.path.join(build, "resources", "web", "npm", "node_modules", "@ruffle-rs",
                          "ruffle")
    sample = os.path.join(build, "sample.swf")
    first_colour = TITLE_CARD
    if sound:
        sample = os.path.join(session.folder, "tone.swf")
        subprocess.run([os.path.join(build, "tests", "linux", "vorlenta_sound_movie"), sample,
                        "event", "pcm"], check=True)
        first_colour = TONE_BACKGROUND
    player = player_file(session, build, sample, "Sample")
    variants = {
        "vorlenta": ("Vorlenta - Sample", STAGE_CENTRE, first_colour, HOLD_MS, [player],
                     player_env),
        # What WebKit's sandbox costs the start: the same player with WebKit's own switch off.
        "vorlenta unsandboxed": ("Vorlenta - Sample", STAGE_CENTRE, first_colour, HOLD_MS,
                                 [player],
                                 dict(player_env, WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS="1")),
        "empty GTK window": ("Empty window", ("0", "0"), "-", HOLD_MS,
                             [os.path.join(build, "bench", "linux",
                                           "vorlenta_bench_empty_window")], session.env),
        "bare Ruffle view": ("Bare Ruffle view", STAGE_CENTRE, first_colour, HOLD_MS,
                             [os.path.join(build, "bench", "linux",
                                           "vorlenta_bench_bare_ruffle_view"), ruffle, sample],
                             session.env),
    }
    if sound:
        # The same player and movie with no audio server to reach: what the sound itself costs.
        variants["vorlenta, no audio"] = variants["vorlenta"][:5] + (
            dict(player_env, PULSE_SERVER=f"unix:{os.path.join(session.folder, 'no-server')}"),)
    results = {name: [] for name in variants}
    for _ in range(runs):
        for name, variant in variants.items():
            results[name].append(measure_launch(session, probe, *variant))

    print(f"launch: median of {runs} runs, from the launch to ...")
    print(f"{'':20} {'window mapped':>14} {'first frame':>12} {'peak PSS':>10}")
    for name in variants:
        print(f"{name:20} {median(results[name], 'mapped_ms'):11.0f} ms "
              f"{median(results[name], 'frame_ms'):9.0f} ms "
              f"{median(results[name], 'pss_mib'):6.0f} MiB")
    ours = results["vorlenta"]
    print(ratio("window mapped", median(ours, "mapped_ms"),
                median(results["empty GTK window"], "mapped_ms")))
    print(ratio("first frame", median(ours, "frame_ms"),
                median(results["bare Ruffle view"], "frame_ms")))
    print(ratio("peak PSS", median(ours, "pss_mib"),
                median(results["bare Ruffle view"], "pss_mib")))
    unsandboxed = results["vorlenta unsandboxed"]
    print(f"WebKit's sandbox costs the start "
          f"{median(ours, 'frame_ms') - median(unsandboxed, 'frame_ms'):.0f} ms to the first frame, "
          f"{median(ours, 'startup_page_ms') - median(unsandboxed, 'startup_page_ms'):.0f} ms "
          f"to the page open in its web process")
    if sound:
        print(ratio("first frame with sound", median(ours, "frame_ms"),
                    median(results["vorlenta, no audio"], "frame_ms")))
    for variant in ["vorlenta"] + (["vorlenta, no audio"] if sound else []):
        print(f"{variant}'s start, median time of each step after the one before:")
        previous = None
        for key, name in BREAKDOWN:
            spans = [run[key] - (run[previous] if previous else 0) for run in results[variant]
                     if key in run and (previous is None or previous in run)]
            span = statistics.median(spans) if spans else float("nan")
            print(f"  {name:34} {span:6.0f} ms  (at {median(results[variant], key):5.0f} ms)")
            previous = key


def steady(session, build, runs, player_env):
    probe = os.path.join(build, "bench", "linux", "vorlenta_frame_probe")
    ruffle = os.path.join(build, "resources", "web", "npm", "node_modules", "@ruffle-rs",
                          "ruffle")
    movie = os.path.join(session.folder, "heavy.swf")
    subprocess.run([os.path.join(build, "bench", "linux", "vorlenta_bench_heavy_movie"), movie],
                   check=True)
    player = player_file(session, build, movie, "Heavy")
    variants = {
        "vorlenta": ("Vorlenta - Heavy", [player], player_env),
        "bare Ruffle view": ("Bare Ruffle view",
                             [os.path.join(build, "bench", "linux",
                                           "vorlenta_bench_bare_ruffle_view"), ruffle, movie],
                             session.env),
    }
    if sound:
        # The same player and movie with no audio server to reach: what the sound itself costs.
        variants["vorlenta, no audio"] = variants["vorlenta"][:5] + (
            dict(player_env, PULSE_SERVER=f"unix:{os.path.join(session.folder, 'no-server')}"),)
    results = {name: [] for name in variants}
    for _ in range(runs):
        for name, (caption, command, env) in variants.items():
            results[name].append(measure_steady(session, probe, caption, command, env))
    print(f"steady: heavy movie at 60 frames a second, {STEADY_SECONDS} s, median of {runs} runs")
    for name in variants:
        print(f"{name:18} {median(results[name], 'shown_fps'):6.1f} frames/s shown, "
              f"{median(results[name], 'dropped_frames'):4.0f} frames skipped")
    print(ratio("steady fps", median(results["vorlenta"], "shown_fps"),
                median(results["bare Ruffle view"], "shown_fps")))


def stress(session, build, starts, load, player_env):
    probe = os.path.join(build, "bench", "linux", "vorlenta_launch_probe")
    player = player_file(session, build, os.path.join(build, "sample.swf"), "Sample")
    busy = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(load)]
    reached, restarted, reached_after_restart, frames, stalls = 0, 0, 0, [], []
    try:
        for _ in range(starts):
            run = measure_launch(session, probe, "Vorlenta - Sample", STAGE_CENTRE, TITLE_CARD,
                                 "0", [player], player_env)
            if "frame_ms" in run:
                reached += 1
                frames.append(run["frame_ms"])
            if run["stalled_after"]:
                restarted += 1
                reached_after_restart += "frame_ms" in run
                stalls.append(" then ".join(run["stalled_after"]))
    finally:
        for process in busy:
            process.kill()
            process.wait()
    print(f"stress: {starts} starts beside {load} busy loops")
    print(f"  reached the first frame: {reached} of {starts}"
          f" (median {statistics.median(frames) if frames else float('nan'):.0f} ms,"
          f" slowest {max(frames, default=float('nan')):.0f} ms)")
    print(f"  needed the restart in a new web process: {restarted},"
          f" of which {reached_after_restart} reached the first frame"
          + (f"; stalled after the step: {', '.join(stalls)}" if stalls else ""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--steady-runs", type=int, default=3)
    parser.add_argument("--starts", type=int, default=50)
    parser.add_argument("--load", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--renderer", choices=e2e.RENDERERS,
                        help="the player's VORLENTA_RENDERER (unset when not given)")
    parser.add_argument("--sound", action="store_true",
                        help="play into an audio server of our own; launch with a tone movie")
    parser.add_argument("parts", nargs="*", metavar="launch|steady|stress",
                        help="the parts to run (all when none is named)")
    args = parser.parse_args()
    parts = args.parts or ["launch", "steady", "stress"]
    if not set(parts) <= {"launch", "steady", "stress"}:
        parser.error(f"unknown parts: {parts}")
    build = os.path.abspath(args.build)
    with e2e.Session(Arguments(build)) as session:
        audio = AudioServer(session.folder, session.env) if args.sound else None
        try:
            if audio:
                session.env = audio.env
                print("every program plays into an audio server of its own")
            player_env = dict(session.env)
            player_env.pop("VORLENTA_RENDERER", None)
            if args.renderer:
                player_env["VORLENTA_RENDERER"] = args.renderer
                print(f"the player runs with VORLENTA_RENDERER={args.renderer}")
            if "launch" in parts:
                launch(session, build, args.runs, player_env, args.sound)
            if "steady" in parts:
                steady(session, build, args.steady_runs, player_env)
            if "stress" in parts:
                stress(session, build, args.starts, args.load, player_env)
        finally:
            if audio:
                audio.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
