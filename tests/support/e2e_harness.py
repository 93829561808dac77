"""What the end-to-end drivers share: deadlines that poll, screenshots read as pixels, a private
X server with a window manager, one more try for a run that a busy machine's timing spoiled, and
one more for a step of the tooling the driver runs itself.
"""

import argparse
import os
import re
import subprocess
import sys
import time


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def windows_path(path):
    """A path here as a program under Wine names it, through the drive that maps the root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wait_for(what, condition, timeout=20.0, interval=0.05):
    """Polls `condition` until it returns something true, and returns that; fails naming `what`
    once `timeout` seconds have passed."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"gave up after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def holds_within(condition, timeout, interval=0.05):
    """True as soon as `condition` holds, False if it has not within `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(interval)
    return True


class Screenshot:
    """The whole X screen, read once."""

    def __init__(self, env):
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=env,
                              check=True, capture_output=True).stdout
        # P6 header: magic, width, height and maximum value, then one whitespace byte and the
        # pixels, three bytes each.
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        check(header, "the screenshot is not an 8-bit PPM")
        self.width, self.height = int(header.group(1)), int(header.group(2))
        self.pixels = data[header.end():]

    def pixel(self, x, y):
        offset = (y * self.width + x) * 3
        return tuple(self.pixels[offset:offset + 3])

    def region(self, left, top, size):
        return [self.pixel(x, y) for y in range(top, top + size) for x in range(left, left + size)]


class XServer:
    """Xvfb with openbox on a display of its own; `env` reaches it. Stopped again in close()."""

    def __init__(self, width, height, env=None):
        self.processes = []
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(xvfb)
        os.close(write_end)
        try:
            with os.fdopen(read_end) as display_pipe:
                display = display_pipe.readline().strip()
            check(display, "Xvfb did not start")
            self.env = dict(os.environ if env is None else env, DISPLAY=f":{display}")
            self.env.pop("WAYLAND_DISPLAY", None)
            self.processes.append(subprocess.Popen(
                ["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL))
            wait_for("the window manager", lambda: "window id" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                capture_output=True, text=True).stdout)
        except BaseException:
            self.close()
            raise

    def lose_display(self):
        """Ends the X server abruptly, as a crash or a dropped remote session does."""
        self.processes[0].kill()
        self.processes[0].wait()

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes = []


def run_twice_at_most(run_once):
    """Runs `run_once` (which returns an exit status, or raises Failure) and, when it fails, once
    more: a loaded 2-core machine can lose one X event or deadline. The first failure is printed,
    so a retry never hides; a real fault fails both tries."""
    for attempt in (1, 2):
        try:
            return run_once()
        except Failure as failure:
            print(f"FAILED (try {attempt} of 2): {failure}", file=sys.stderr, flush=True)
    return 1


def retried_once(what, step, pause=2.0):
    """Runs `step` (which returns a value, or raises Failure) and, when it fails, once more after a
    short pause: for the tools a driver runs to set the scene, not for what it tests. Under qemu,
    Wine's own tools have been seen to lose their server once in a while ("recvmsg: Connection
    reset by peer"). The first failure is printed, so a retry never hides."""
    try:
        return step()
    except Failure as failure:
        print(f"{what} failed, once more in {pause:.0f} s: {failure}", file=sys.stderr, flush=True)
    time.sleep(pause)
    return step()


def run_named_case(script_globals, maker_option, session_of):
    """The whole of an end-to-end script's main: its case_* functions by name, the player, the
    packer and the script's movie maker from the command line, and the case asked for run in a
    session of its own, at most twice."""
    cases = {name[len("case_"):]: case for name, case in script_globals.items()
             if name.startswith("case_")}
    parser = argparse.ArgumentParser()
    parser.add_argument("--player", required=True)
    parser.add_argument("--pack", required=True)
    parser.add_argument(maker_option, required=True)
    parser.add_argument("case", choices=sorted(cases))
    args = parser.parse_args()

    def run_once():
        with session_of(args) as session:
            cases[args.case](session)
        print(f"passed: {args.case}")
        return 0
    return run_twice_at_most(run_once)
