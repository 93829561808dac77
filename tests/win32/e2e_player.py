#!/usr/bin/env python3
"""End-to-end test of a Windows player stub under Wine, as a user would meet it.

One throw-away Wine prefix, X server and window manager serve all scenarios of one run. The
Flash control is played by tests/win32/fake_flash, built for the same architecture as the stub
and registered in that prefix under the control's class id; it logs every call it gets to a file
this driver reads. The 32-bit player runs under the 32-bit Wine loader, the 64-bit one under
wine64; where this host cannot execute the 32-bit loader, the run reports itself skipped.
"""

import argparse
import glob
import os
import pwd
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from e2e_harness import (Failure, Screenshot, XServer, check, run_twice_at_most,  # noqa: E402
                         wait_for)

FLASH_CLASS_KEY = r"HKCR\CLSID\{D27CDB6E-AE6D-11CF-96B8-444553540000}\InprocServer32"
SCREEN = (1280, 1024)
BAR_HEIGHT = 35
GROUP_TOP = 3  # where start-up puts the button group; leaving full screen restores it
BUTTONS = {"play": 8, "fullsize": 72, "stop": 136}  # left within the button group
BUTTON_SIZE = 25
BLUE = (0, 0, 255)  # what the stand-in control paints
WHITE = (255, 255, 255)  # Image1
OLIVE = (128, 128, 0)  # the buttons' transparent colour

# Debian's Wine: the loader and server of each architecture, called by path, since the `wine`
# wrapper picks the 32-bit loader whenever it is installed.
WINE = {
    "32": ("/usr/lib/wine/wine", "/usr/lib/wine/wineserver32"),
    "64": ("/usr/lib/wine/wine64", "/usr/lib/wine/wineserver64"),
}
SKIP_STATUS = 77  # CTest's SKIP_RETURN_CODE for this test


def swf_rect(xmin, xmax, ymin, ymax):
    values = [xmin, xmax, ymin, ymax]
    nbits = max(v.bit_length() for v in values) + 1
    bits = format(nbits, "05b") + "".join(
        format(v & ((1 << nbits) - 1), f"0{nbits}b") for v in values)
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def holiday_movie():
    """A compressed movie with a 16000 x 12000 twip stage: one frame, then End."""
    body = swf_rect(0, 16000, 0, 12000) + struct.pack("<HH", 24 << 8, 1)
    body += b"\x40\x00" + b"\x00\x00"  # ShowFrame, End
    return b"CWS" + bytes([10]) + struct.pack("<I", 8 + len(body)) + zlib.compress(body)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def group_left(bar_width):
    """Where the button group sits in a bar this wide: its design centre kept in proportion."""
    return (319 * bar_width + 320) // 640 - 84


def orange_pixels(shot, left, top, size):
    """How many pixels of the square look like an enabled button's orange glyph."""
    count = 0
    for y in range(top, top + size):
        for x in range(left, left + size):
            r, g, b = shot.pixel(x, y)
            if r > 200 and 80 < g < 200 and b < 100:
                count += 1
    return count


class Session:
    """Xvfb, openbox and a Wine prefix of our own for one architecture, all removed again in
    close()."""

    def __init__(self, arch):
        self.loader, self.server = WINE[arch]
        self.root = tempfile.mkdtemp(prefix=f"vorlenta-win{arch}-e2e-")
        self.prefix = os.path.join(self.root, "prefix")
        self.players = []
        self.x_server = None
        self.env = dict(os.environ)
        self.env.update(WINEPREFIX=self.prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=",
                        WINEARCH="win32" if arch == "32" else "win64",
                        WINESERVER=self.server)
        # What has started by the time a later step fails is stopped again.
        try:
            self.start()
        except BaseException:
            self.close()
            raise

    def start(self):
        self.x_server = XServer(SCREEN[0], SCREEN[1], self.env)
        self.env = self.x_server.env
        self.run(self.loader, "wineboot", "-i", timeout=180)
        user = pwd.getpwuid(os.getuid()).pw_name
        self.temp_folder = os.path.join(self.prefix, "drive_c", "users", user, "Temp")
        self.windows_temp_folder = f"C:\\users\\{user}\\Temp\\"

    def close(self):
        for player in self.players:
            player.kill()
        if os.path.isdir(self.prefix):
            subprocess.run([self.server, "-k"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            subprocess.run([self.server, "-w"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=30)
        if self.x_server:
            self.x_server.close()
        shutil.rmtree(self.root, ignore_errors=True)

    def wine(self, *command, **options):
        """Runs a Windows program of the prefix under this architecture's loader."""
        return self.run(self.loader, *command, **options)

    def run(self, *command, timeout=60):
        """Runs a tool of the session; one that waits for something that never comes (a
        window never activated, say) fails the run instead of hanging it."""
        try:
            return subprocess.run(list(command), env=self.env, check=True, capture_output=True,
                                  text=True, timeout=timeout).stdout
        except subprocess.TimeoutExpired:
            raise Failure(f"{' '.join(command)} did not finish in {timeout} s") from None
        except subprocess.CalledProcessError as error:
            raise Failure(f"{' '.join(command)} failed with status {error.returncode}: "
                          f"{error.stderr.strip()[-500:]}") from None

    def register_control(self, dll):
        self.wine("reg", "add", FLASH_CLASS_KEY, "/ve", "/d", windows_path(dll), "/f")
        self.wine("reg", "add", FLASH_CLASS_KEY, "/v", "ThreadingModel", "/d", "Apartment", "/f")

    def windows_named(self, name):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                               env=self.env, capture_output=True, text=True).stdout
        return [int(line) for line in found.split()]

    def geometry(self, window):
        """The X window of a Wine window is its client area: (left, top, width, height)."""
        info = self.run("xwininfo", "-id", str(window))
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def screenshot(self):
        return Screenshot(self.env)

    def resync(self, window):
        """After the window manager has taken a window out of full screen, Wine can keep a
        stale idea of where its frame is, and misplace the pointer's events. Asking the manager
        to put the window where it already is makes it tell Wine again."""
        place = self.geometry(window)
        self.run("xdotool", "windowmove", "--sync", str(window), str(place[0]), str(place[1]))
        wait_for("the window to stay in place", lambda: self.geometry(window) == place)

    def pointer_to(self, x, y):
        self.run("xdotool", "mousemove", str(x), str(y))

    def click(self, x, y, repeat=1):
        self.pointer_to(x, y)
        self.run("xdotool", "click", "--repeat", str(repeat), "--delay", "80", "1")

    def key(self, window, keys):
        """Types `keys` into `window`, made active first, with the pointer over it."""
        self.run("xdotool", "windowactivate", "--sync", str(window))
        left, top, width, height = self.geometry(window)
        self.pointer_to(left + width // 2, top + height // 2)
        self.run("xdotool", "key", keys)


class Player:
    """One run of a player file, with its own control log."""

    def __init__(self, session, program, name, failing=None, unknown=()):
        self.session = session
        self.log_path = os.path.join(session.root, f"{name}.log")
        env = dict(session.env, FAKE_FLASH_LOG=windows_path(self.log_path))
        if failing:
            env["FAKE_FLASH_FAIL"] = failing
        if unknown:
            env["FAKE_FLASH_UNKNOWN"] = ",".join(unknown)
        self.process = subprocess.Popen([session.loader, program], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        session.players.append(self)

    def log(self):
        try:
            with open(self.log_path, encoding="utf-8") as log:
                return log.read().splitlines()
        except FileNotFoundError:
            return []

    def wait_log(self, what, predicate):
        """Waits until the log satisfies `predicate`, and returns it."""
        wait_for(what, lambda: predicate(self.log()))
        return self.log()

    def wait_exit(self, timeout=30):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the player did not end") from None

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def lines_after(log, start, wanted):
    """True when the lines `wanted` appear in this order after index `start`."""
    position = start
    for line in wanted:
        try:
            position = log.index(line, position) + 1
        except ValueError:
            return False
    return True


def check_let_go(player):
    """The control was deactivated while its window still existed, then released; the player
    had disconnected from its events before."""
    log = player.log()
    check("InPlaceDeactivate" in log, "the control was not deactivated in its window:\n"
          + "\n".join(log[-5:]))
    check(log[-1] == "released", "the control was not let go")
    check("Advise" in log, "the player did not connect to the control's events")
    check(lines_after(log, log.index("Advise"), ["Unadvise", "InPlaceDeactivate", "Close"]),
          "the player did not disconnect from the control's events before closing it:\n"
          + "\n".join(log[-8:]))


class Scenarios:
    def __init__(self, session, stub, pack_tool, sample, work, movie_maker):
        self.session = session
        self.stub = stub
        self.pack_tool = pack_tool
        self.movie_maker = movie_maker
        self.sample = sample
        self.work = work
        self.movie = holiday_movie()
        movie_path = os.path.join(work, "holiday.swf")
        with open(movie_path, "wb") as movie:
            movie.write(self.movie)
        self.holiday = os.path.join(work, "Holiday.exe")
        subprocess.run([pack_tool, "build", "--stub", stub, "--movie", movie_path, "--output",
                        self.holiday], check=True, stdout=subprocess.DEVNULL)

    def temporary_movie_of(self, name):
        """The temporary movie of the one running player called `name`, in the folder of its
        own, as a path here and as Windows names it; the path it would have without that folder
        (and None) when there is not exactly one."""
        found = glob.glob(os.path.join(self.session.temp_folder, "vorlenta-*", f"Nabrix_{name}.swf"))
        if len(found) != 1:
            return os.path.join(self.session.temp_folder, f"Nabrix_{name}.swf"), None
        folder = os.path.basename(os.path.dirname(found[0]))
        return found[0], f"{self.session.windows_temp_folder}{folder}\\Nabrix_{name}.swf"

    @property
    def temporary_movie(self):
        return self.temporary_movie_of("Holiday")[0]

    @property
    def windows_temporary_movie(self):
        return self.temporary_movie_of("Holiday")[1]

    def control_not_installed(self):
        player = Player(self.session, self.holiday, "not-installed")
        box = wait_for("the message box", lambda: self.session.windows_named("Holiday"))[0]
        check(not self.session.windows_named("Vorlenta.*"), "the player window was shown")
        self.session.key(box, "Return")
        status = player.wait_exit()
        check(status == 3, f"the player that could not play ended with status {status}, not 3")
        check(not os.path.exists(self.temporary_movie), "the temporary movie was left behind")

    def stub_without_movie(self):
        plain = os.path.join(self.work, "Plain.exe")
        shutil.copyfile(self.stub, plain)
        player = Player(self.session, plain, "no-movie")
        while player.process.poll() is None:
            check(not self.session.windows_named("Vorlenta.*"), "a window was shown")
            time.sleep(0.1)
        status = player.wait_exit()
        check(status == 2, f"the stub without a movie ended with status {status}, expected 2")
        check(not os.path.exists(os.path.join(self.session.temp_folder, "Nabrix_Plain.swf")),
              "a temporary movie was written")
        check(not any(line.startswith("put Movie") for line in player.log()),
              "a movie was handed to the control")
        check_let_go(player)

    def sample_movie(self):
        """The bundled sample opens at the client size the packaging tool predicts for it."""
        program = os.path.join(self.work, "Sample.exe")
        subprocess.run([self.pack_tool, "build", "--stub", self.stub, "--movie", self.sample,
                        "--output", program], check=True, stdout=subprocess.DEVNULL)
        info = subprocess.run([self.pack_tool, "info", program], check=True, capture_output=True,
                              text=True).stdout
        predicted = re.search(r"^client_size: (\d+)x(\d+)$", info, re.MULTILINE)
        check(predicted, f"vorlenta-pack info gave no client size:\n{info}")
        player = Player(self.session, program, "sample")
        window = wait_for("the window Vorlenta - Sample",
                          lambda: self.session.windows_named("Vorlenta - Sample"))[0]
        wanted = (int(predicted.group(1)), int(predicted.group(2)))
        wait_for(f"the client area {wanted}", lambda: self.session.geometry(window)[2:] == wanted)
        with open(self.sample, "rb") as movie, open(
                self.temporary_movie_of("Sample")[0], "rb") as copy:
            check(copy.read() == movie.read(), "the temporary movie differs from the sample")
        self.wait_settled(player, window)
        self.session.key(window, "alt+F4")
        check(player.wait_exit() == 0, "closing the window did not end the player cleanly")

    def long_path_outside_the_code_page(self):
        """The program's path may be longer than 511 characters and hold a name that no ANSI
        code page can spell: neither is cut nor mangled."""
        name = "Ωμέγα"
        folder = self.work
        while len(windows_path(folder)) <= 520:
            folder = os.path.join(folder, "a-folder-with-a-rather-long-name")
        os.makedirs(folder)
        program = os.path.join(folder, f"{name}.exe")
        shutil.copyfile(self.holiday, program)
        player = Player(self.session, program, "wide-name")
        window = wait_for(f"the window Vorlenta - {name}",
                          lambda: self.session.windows_named(f"Vorlenta - {name}"))[0]
        temporary_movie, windows_movie = wait_for(
            "the temporary movie", lambda: self.temporary_movie_of(name)[1] and
            self.temporary_movie_of(name))
        player.wait_log("the movie handed to the control",
                        lambda log: f'put Movie#102 = "{windows_movie}"' in log)
        with open(temporary_movie, "rb") as copy:
            check(copy.read() == self.movie, "the temporary movie differs from the appended one")
        self.wait_settled(player, window)
        self.session.key(window, "alt+F4")
        check(player.wait_exit() == 0, "closing the window did not end the player cleanly")
        check(not os.path.exists(temporary_movie), "the temporary movie outlived the window")

    def failing_stop(self):
        """A control that fails to stop: one message naming the failure, then the player goes
        on playing, as if Stop had not been pressed."""
        player = Player(self.session, self.holiday, "failing-stop", failing="Stop")
        window = wait_for("the window Vorlenta - Holiday",
                          lambda: self.session.windows_named("Vorlenta - Holiday"))[0]
        self.wait_settled(player, window)
        self.press(window, "stop", player, lambda log, start: "Stop failed" in log[start:])
        boxes = wait_for("the message box", lambda: self.session.windows_named("Holiday"))
        check(len(boxes) == 1, f"{len(boxes)} message boxes for one failure")
        self.session.key(boxes[0], "Return")
        wait_for("the message box to go", lambda: not self.session.windows_named("Holiday"))
        check(not any(line.startswith('put Movie#102 = "temp.swf"') for line in player.log()),
              "Stop went on after the control failed")
        self.wait_buttons(window, {"play": False, "fullsize": True, "stop": True})
        self.wait_content(window, BLUE, "the control still showing")
        self.session.key(window, "alt+F4")
        check(player.wait_exit() == 0, "closing the window did not end the player cleanly")
        check(not os.path.exists(self.temporary_movie), "the temporary movie outlived the window")

    def control_without_the_settings(self):
        """A control that has none of the initial settings and does not name Movie still plays:
        what it lacks is passed over, and the movie goes to Movie's fixed dispatch id."""
        unknown = ("Movie", "WMode", "Playing", "Loop", "Quality2", "Menu", "AllowScriptAccess",
                   "Scale", "DeviceFont", "EmbedMovie", "SeamlessTabbing", "AllowNetworking",
                   "AllowFullScreen")
        player = Player(self.session, self.holiday, "few-names", unknown=unknown)
        window = wait_for("the window Vorlenta - Holiday",
                          lambda: self.session.windows_named("Vorlenta - Holiday"))[0]
        wait_for("the temporary movie", lambda: self.windows_temporary_movie)
        player.wait_log("the movie handed to the control",
                        lambda log: f'put Movie#102 = "{self.windows_temporary_movie}"' in log)
        check(not any(line.startswith("put ") and not line.startswith("put Movie")
                      for line in player.log()), "a setting the control lacks was set")
        check(not self.session.windows_named("Holiday"), "a message box appeared")
        self.wait_settled(player, window)
        self.session.key(window, "alt+F4")
        check(player.wait_exit() == 0, "closing the window did not end the player cleanly")
        check(not os.path.exists(self.temporary_movie), "the temporary movie outlived the window")

    def logging_off(self):
        """Ending the session with the window open still deletes the temporary movie."""
        player = Player(self.session, self.holiday, "log-off")
        window = wait_for("the window Vorlenta - Holiday",
                          lambda: self.session.windows_named("Vorlenta - Holiday"))[0]
        self.wait_settled(player, window)
        self.session.wine("wineboot", "--end-session")
        player.wait_exit()
        check(not os.path.exists(self.temporary_movie), "the temporary movie outlived the session")
        check_let_go(player)

    def leftovers_of_copies_that_no_longer_run(self):
        """A start clears the folder a crashed copy left, and never a running copy's."""
        dead = os.path.join(self.session.temp_folder, "vorlenta-00000000000000aa")
        os.makedirs(dead)
        for name in ("running.lock", "Nabrix_Holiday.swf"):
            with open(os.path.join(dead, name), "wb") as leftover:
                leftover.write(b"left by a crash")
        first = Player(self.session, self.holiday, "leftovers-first")
        wait_for("the first window", lambda: self.session.windows_named("Vorlenta - Holiday"))
        check(not os.path.exists(dead), "the crashed copy's folder is still there")
        live_movie = wait_for("the first copy's movie", lambda: self.temporary_movie_of(
            "Holiday")[1] and self.temporary_movie_of("Holiday")[0])
        second = Player(self.session, self.holiday, "leftovers-second")
        windows = wait_for("the second window", lambda: len(
            self.session.windows_named("Vorlenta - Holiday")) == 2 and
            self.session.windows_named("Vorlenta - Holiday"))
        folders = wait_for("the second copy's folder", lambda: len(glob.glob(os.path.join(
            self.session.temp_folder, "vorlenta-*", "Nabrix_Holiday.swf"))) == 2)
        check(folders, "two running copies do not have a folder each")
        with open(live_movie, "rb") as copy:
            check(copy.read() == self.movie, "the running copy's movie was touched")
        for window in windows:
            self.wait_settled(first, window)
            self.session.key(window, "alt+F4")
        for player in (first, second):
            check(player.wait_exit() == 0, "closing the window did not end the player cleanly")
        left = glob.glob(os.path.join(self.session.temp_folder, "vorlenta-*"))
        check(not left, f"left behind: {left}")

    def button_states(self, window):
        """Which buttons show an enabled (orange) picture."""
        left, top, width, height = self.session.geometry(window)
        shot = self.session.screenshot()
        group = left + group_left(max(width, 300))
        button_top = top + height - BAR_HEIGHT + GROUP_TOP + 4
        return {name: orange_pixels(shot, group + offset, button_top, BUTTON_SIZE) > 20
                for name, offset in BUTTONS.items()}

    def wait_buttons(self, window, expected):
        try:
            wait_for("the buttons' states", lambda: self.button_states(window) == expected, 10)
        except Failure:
            raise Failure(f"button states {self.button_states(window)}, expected "
                          f"{expected}") from None

    def button_centre(self, window, name):
        left, top, width, height = self.session.geometry(window)
        x = left + group_left(max(width, 300)) + BUTTONS[name] + BUTTON_SIZE // 2
        y = top + height - BAR_HEIGHT + GROUP_TOP + 4 + BUTTON_SIZE // 2
        return x, y

    def button_picture(self, window, name):
        x, y = self.button_centre(window, name)
        half = BUTTON_SIZE // 2
        return self.session.screenshot().region(x - half, y - half, BUTTON_SIZE)

    def settled_picture(self, window, name):
        """The button's picture once two looks in a row agree."""
        def same_twice():
            first = self.button_picture(window, name)
            return first if self.button_picture(window, name) == first else None
        return wait_for(f"{name} to settle", same_twice)

    def press(self, window, name, player, effect):
        """Clicks an enabled button once Wine has seen the pointer arrive, shown by Hot, seeing
        Down while it is held, and waits until the control's log shows `effect`."""
        start = len(player.log())
        self.session.pointer_to(5, 5)
        up = self.settled_picture(window, name)
        self.session.pointer_to(*self.button_centre(window, name))

        def hot_picture():
            picture = self.button_picture(window, name)
            return picture if picture != up else None
        hot = wait_for(f"{name} to show Hot", hot_picture)
        self.session.run("xdotool", "mousedown", "1")
        wait_for(f"{name} to show Down", lambda: self.button_picture(window, name) not in (up, hot))
        self.session.run("xdotool", "mouseup", "1")
        wait_for(f"the effect of {name}", lambda: effect(player.log(), start))

    def content_colour(self, window):
        left, top, width, height = self.session.geometry(window)
        return self.session.screenshot().pixel(left + width // 2, top + (height - BAR_HEIGHT) // 2)

    def wait_content(self, window, colour, what):
        wait_for(what, lambda: self.content_colour(window) == colour)

    def wait_geometry(self, window, wanted, what):
        try:
            return wait_for(what, lambda: self.session.geometry(window) == wanted)
        except Failure:
            raise Failure(f"{what}: client area {self.session.geometry(window)}, expected "
                          f"{wanted}") from None

    def holiday_session(self):
        player = Player(self.session, self.holiday, "holiday")
        self.start_up(player)
        window = self.session.windows_named("Vorlenta - Holiday")[0]
        self.stop_then_play(player, window)
        self.full_size_and_back(player, window)
        self.close_with_alt_f4(player, window)

    def wait_settled(self, player, window):
        """Waits until the window and the control have been still for a second: under Wine the
        window manager may still resize a window shortly after it first appears."""
        last = {"state": None, "since": time.monotonic()}

        def still():
            state = (self.session.geometry(window), len(player.log()))
            if state != last["state"]:
                last.update(state=state, since=time.monotonic())
            return time.monotonic() - last["since"] >= 1.0
        wait_for("the window to settle", still)
        self.session.resync(window)

    def start_up(self, player):
        window = wait_for("the window Vorlenta - Holiday",
                          lambda: self.session.windows_named("Vorlenta - Holiday"))[0]
        wait_for("the temporary movie", lambda: self.windows_temporary_movie)
        movie_line = f'put Movie#102 = "{self.windows_temporary_movie}"'
        player.wait_log("the movie handed to the control", lambda log: movie_line in log)
        self.wait_settled(player, window)
        log = player.log()
        left, top, width, height = self.session.geometry(window)
        check((width, height) == (800, 635), f"client area {width} x {height}, expected 800 x 635")
        # Centred on the screen: the frame is as wide on both sides, and the caption above adds
        # less than 40 pixels.
        check(left == (SCREEN[0] - width) // 2 and
              0 <= top - (SCREEN[1] - height) // 2 <= 40,
              f"the window is not centred: client area at {left},{top}")
        with open(self.temporary_movie, "rb") as copy:
            check(copy.read() == self.movie, "the temporary movie differs from the appended one")

        initial_state = [
            'put WMode = "Window"', "put Playing = true", "put Loop = true",
            'put Quality2 = "High"', "put Menu = true", 'put AllowScriptAccess = "always"',
            'put Scale = "ShowAll"', "put DeviceFont = false", "put EmbedMovie = false",
            "put SeamlessTabbing = true", 'put AllowNetworking = "all"',
            'put AllowFullScreen = "false"']
        check(lines_after(log, 0, ["SetClientSite", "ambient UserMode = true", "SetExtent 16933x12700"]
                          + initial_state + ["DoVerb -5", movie_line]),
              "the control did not get its initial state before the movie:\n" + "\n".join(log))
        check(any(line.startswith("in-place in the given parent") for line in log),
              "the control was not activated in place in the main window")
        player.wait_log("the control placed over 800 x 600",
                        lambda log: [l for l in log if l.startswith("SetObjectRects")][-1]
                        == "SetObjectRects 0,0,800x600")
        self.wait_content(window, BLUE, "the control to show")
        self.wait_buttons(window, {"play": False, "fullsize": True, "stop": True})
        for name in BUTTONS:
            check(OLIVE not in self.button_picture(window, name),
                  f"{name} shows olive where the bar should show through")

        # Hot shows over an enabled button only.
        stop_up = self.settled_picture(window, "stop")
        play_disabled = self.button_picture(window, "play")
        self.session.pointer_to(*self.button_centre(window, "stop"))
        wait_for("Stop to show its Hot picture",
                 lambda: self.button_picture(window, "stop") != stop_up)
        self.session.pointer_to(*self.button_centre(window, "play"))
        wait_for("Stop to lose its Hot picture",
                 lambda: self.button_picture(window, "stop") == stop_up)
        check(self.button_picture(window, "play") == play_disabled,
              "a disabled button reacted to the pointer")

    def stop_then_play(self, player, window):
        self.press(window, "stop", player, lambda log, start: lines_after(
            log, start, ["Stop", 'put Movie#102 = "temp.swf"', "window hidden"]))
        self.wait_content(window, WHITE, "the white backdrop after Stop")
        self.wait_buttons(window, {"play": True, "fullsize": False, "stop": False})
        # A click on a disabled button does nothing.
        before = len(player.log())
        self.session.click(*self.button_centre(window, "stop"))
        time.sleep(0.5)
        check(len(player.log()) == before, "the disabled Stop button reacted to a click")

        temporary_movie = self.temporary_movie
        movie_line = f'put Movie#102 = "{self.windows_temporary_movie}"'
        os.remove(temporary_movie)
        self.press(window, "play", player, lambda log, start: lines_after(
            log, start, ['put Movie#102 = "temp.swf"', movie_line, "window shown", "focus"]))
        with open(temporary_movie, "rb") as copy:
            check(copy.read() == self.movie, "Play did not recreate the temporary movie")
        self.wait_content(window, BLUE, "the control to show again after Play")
        self.wait_buttons(window, {"play": False, "fullsize": True, "stop": True})

    def full_size_and_back(self, player, window):
        # The user moves and resizes the window first; full screen must come back to that.
        self.session.run("xdotool", "windowsize", str(window), "700", "500")
        wait_for("the window resized", lambda: self.session.geometry(window)[2:] == (700, 500))
        # Moved as a user does, by dragging the title bar: the window manager then reports the
        # move to Wine the way it reports any other.
        before = self.session.geometry(window)
        left, top, width, _ = before
        self.session.pointer_to(left + width // 2, top - 8)
        self.session.run("xdotool", "mousedown", "1")
        for step in range(1, 11):
            self.session.pointer_to(left + width // 2 - 14 * step, top - 8 - 9 * step)
        self.session.run("xdotool", "mouseup", "1")
        wait_for("the window moved", lambda: self.session.geometry(window)[:2] != before[:2])
        # A busy window manager may still be working through the drag: the placement to come
        # back to is where the window comes to rest.
        self.wait_settled(player, window)
        placed = self.session.geometry(window)
        check(placed[2:] == (700, 500), f"moving the window resized it to {placed[2:]}")

        for leave in ("Escape", "double-click"):
            start = len(player.log())
            self.press(window, "fullsize", player, lambda log, start: "focus" in log[start:])
            self.wait_geometry(window, (0, 0) + SCREEN, "full screen")
            # Wine paints a moment after the window has its new size.
            wait_for("the control over the whole screen, without the bar", lambda:
                     self.session.screenshot().pixel(SCREEN[0] // 2, SCREEN[1] - 5) == BLUE, 10)
            if leave == "Escape":
                self.session.key(window, "Escape")
                reached_its_window = "key down 27"
            else:
                self.session.click(SCREEN[0] // 2, SCREEN[1] // 2, repeat=2)
                reached_its_window = "double-click"
            self.wait_geometry(window, placed, f"the placement back after {leave}")
            self.session.resync(window)
            # The hook only looks: the message still reaches the window it was meant for.
            player.wait_log(f"the {leave} to reach the control",
                            lambda log: reached_its_window in log[start:])
            self.wait_buttons(window, {"play": False, "fullsize": True, "stop": True})
            self.wait_content(window, BLUE, f"the control after {leave}")

        # Escape in windowed mode leaves the window where it is.
        self.session.key(window, "Escape")
        time.sleep(0.5)
        check(self.session.geometry(window) == placed,
              "Escape moved the window outside full screen")

    def close_with_alt_f4(self, player, window):
        self.wait_settled(player, window)
        self.session.key(window, "alt+F4")
        check(player.wait_exit() == 0, "closing the window did not end the player cleanly")
        check(not os.path.exists(self.temporary_movie), "the temporary movie outlived the window")
        check_let_go(player)


    # FSCommands of a movie made for a projector -----------------------------------------------

    def movie_player(self, name, actions):
        """NAME.exe with an 800 x 600 movie of the test movie maker whose frames carry `actions`
        (its options: ["--fscommand", "1", "quit", ""], say); uncompressed, for the stand-in
        control to read its first frame."""
        movie = os.path.join(self.work, f"{name}.swf")
        subprocess.run([self.movie_maker, movie, "16000", "12000", "--uncompressed"] + actions,
                       check=True)
        program = os.path.join(self.work, f"{name}.exe")
        subprocess.run([self.pack_tool, "build", "--stub", self.stub, "--movie", movie,
                        "--output", program], check=True, stdout=subprocess.DEVNULL)
        return program

    def private_folders(self):
        return glob.glob(os.path.join(self.session.temp_folder, "vorlenta-*"))

    def check_ended_cleanly(self, player):
        check(player.wait_exit() == 0, "the player did not end cleanly")
        check(not self.private_folders(), f"left behind: {self.private_folders()}")
        check_let_go(player)

    def movie_that_quits(self):
        """A movie whose first frame quits closes the window as the user does."""
        player = Player(self.session, self.movie_player("Quitter", [
            "--fscommand", "1", "quit", ""]), "quitter")
        wait_for("the window Vorlenta - Quitter",
                 lambda: self.session.windows_named("Vorlenta - Quitter"))
        self.check_ended_cleanly(player)
        check(lines_after(player.log(), 0, ["Advise", 'raise FSCommand "quit" ""', "Unadvise",
                                            "InPlaceDeactivate", "Close", "released"]),
              "the window did not close after the movie's quit:\n" + "\n".join(player.log()))

    def start_full_screen_movie(self, name, actions):
        player = Player(self.session, self.movie_player(name, [
            "--fscommand", "1", "fullscreen", "true"] + actions), name.lower())
        window = wait_for(f"the window Vorlenta - {name}",
                          lambda: self.session.windows_named(f"Vorlenta - {name}"))[0]
        player.wait_log("the movie's full screen raised",
                        lambda log: 'raise FSCommand "fullscreen" "true"' in log)
        self.wait_geometry(window, (0, 0) + SCREEN, "full screen at the movie's asking")
        wait_for("the control over the whole screen, without the bar", lambda:
                 self.session.screenshot().pixel(SCREEN[0] // 2, SCREEN[1] - 5) == BLUE)
        return player, window

    def check_back_at_start_up_placement(self, player, window, what):
        """The window as start-up placed it, centred with its 800 x 635 client area."""
        wait_for(f"the window back after {what}",
                 lambda: self.session.geometry(window)[2:] == (800, 635))
        left, top, width, height = self.session.geometry(window)
        check(left == (SCREEN[0] - width) // 2 and 0 <= top - (SCREEN[1] - height) // 2 <= 40,
              f"after {what} the client area is at {left},{top}, not where start-up put it")
        self.session.resync(window)
        self.wait_buttons(window, {"play": False, "fullsize": True, "stop": True})
        self.wait_content(window, BLUE, f"the control after {what}")

    def movie_full_screen(self):
        """A movie that asks for full screen at its first frame gets it as Full size gives it,
        and Escape brings back the window."""
        player, window = self.start_full_screen_movie("Kiosk", [])
        self.session.key(window, "Escape")
        self.check_back_at_start_up_placement(player, window, "Escape")
        self.session.key(window, "alt+F4")
        self.check_ended_cleanly(player)

    def movie_traps_escape(self):
        """With trapallkeys, Escape goes to the movie and full screen stays; a double-click
        still leaves it."""
        player, window = self.start_full_screen_movie("Trap", [
            "--fscommand", "1", "trapallkeys", "true"])
        start = len(player.log())
        self.session.key(window, "Escape")
        player.wait_log("Escape to reach the movie", lambda log: "key down 27" in log[start:])
        time.sleep(1.0)
        check(self.session.geometry(window) == (0, 0) + SCREEN,
              "Escape left full screen although the movie keeps the keys")
        self.session.click(SCREEN[0] // 2, SCREEN[1] // 2, repeat=2)
        self.check_back_at_start_up_placement(player, window, "a double-click")
        self.session.key(window, "alt+F4")
        self.check_ended_cleanly(player)

    def movie_exec_starts_nothing(self):
        """exec starts no program: planted ones that would leave a mark do not run."""
        mark = os.path.join(self.work, "marked.txt")
        os.makedirs(os.path.join(self.work, "fscommand"), exist_ok=True)
        for place in ("mark.bat", os.path.join("fscommand", "mark.bat")):
            with open(os.path.join(self.work, place), "w") as script:
                script.write(f"echo marked > {windows_path(mark)}\r\n")
        player = Player(self.session, self.movie_player("Launcher", [
            "--fscommand", "1", "exec", "mark.bat",
            "--fscommand", "1", "exec", windows_path(os.path.join(self.work, "mark.bat")),
            "--fscommand", "1", "quit", ""]), "launcher")
        self.check_ended_cleanly(player)
        check(lines_after(player.log(), 0, ['raise FSCommand "exec" "mark.bat"',
                                            'raise FSCommand "quit" ""', "Unadvise"]),
              "the movie's commands were not raised:\n" + "\n".join(player.log()))
        check(not self.session.windows_named("Launcher"), "a message box appeared")
        time.sleep(2.0)
        check(not os.path.exists(mark), "a planted program ran")

    def movie_unscaled_without_menu(self):
        """allowscale and showmenu reach the control's Scale and Menu."""
        player = Player(self.session, self.movie_player("Unscaled", [
            "--fscommand", "1", "allowscale", "false", "--fscommand", "1", "showmenu", "0"]),
            "unscaled")
        window = wait_for("the window Vorlenta - Unscaled",
                          lambda: self.session.windows_named("Vorlenta - Unscaled"))[0]
        player.wait_log("the settings put", lambda log: lines_after(log, 0, [
            "put Menu = true", 'put Scale = "ShowAll"', 'raise FSCommand "allowscale" "false"',
            'put Scale = "NoScale"', 'raise FSCommand "showmenu" "0"', "put Menu = false"]))
        self.wait_settled(player, window)
        self.session.key(window, "alt+F4")
        self.check_ended_cleanly(player)


def windows_left_by_failing_constructors(session, program):
    try:
        result = subprocess.run([session.loader, program], env=session.env, capture_output=True,
                                text=True, timeout=60)
    except subprocess.TimeoutExpired:
        raise Failure(f"{program} did not finish in 60 s") from None
    check(result.returncode == 0, f"{program}: {result.stdout.strip() or result.stderr.strip()}")


def host_runs(loader):
    """None when this host can start `loader`, else why not: some kernels cannot execute 32-bit
    programs at all, whatever is installed."""
    try:
        result = subprocess.run([loader, "--version"], capture_output=True, text=True, timeout=60)
    except OSError as error:
        return f"{loader} cannot start: {error.strerror}"
    if result.returncode != 0:
        return f"{loader} --version ended with status {result.returncode}: " \
               f"{result.stderr.strip()}"
    return None


def run_scenarios(arguments, pack_tool, sample, movie_maker):
    started = time.monotonic()
    session = Session(arguments.arch)
    try:
        work = os.path.join(session.root, "files")
        os.mkdir(work)
        scenarios = Scenarios(session, arguments.stub, pack_tool, sample, work, movie_maker)
        steps = [
            ("control not installed", scenarios.control_not_installed),
            ("register the stand-in control", lambda: session.register_control(
                arguments.fake_control)),
            ("stub without a movie", scenarios.stub_without_movie),
            ("Holiday: start-up, Stop and Play, full size, Alt+F4", scenarios.holiday_session),
            ("the bundled sample movie", scenarios.sample_movie),
            ("a long path outside the ANSI code page", scenarios.long_path_outside_the_code_page),
            ("a control that fails to stop", scenarios.failing_stop),
            ("a control without the initial settings", scenarios.control_without_the_settings),
            ("logging off with the window open", scenarios.logging_off),
            ("constructors that fail leave no window", lambda: windows_left_by_failing_constructors(
                session, arguments.window_cleanup_test)),
            ("leftovers of copies that no longer run", scenarios.leftovers_of_copies_that_no_longer_run),
            ("a movie that quits", scenarios.movie_that_quits),
            ("a movie that asks for full screen", scenarios.movie_full_screen),
            ("a movie that keeps Escape", scenarios.movie_traps_escape),
            ("a movie that asks to start programs", scenarios.movie_exec_starts_nothing),
            ("a movie unscaled without its menu", scenarios.movie_unscaled_without_menu),
        ]
        for name, step in steps:
            step_started = time.monotonic()
            step()
            print(f"ok   {name} ({time.monotonic() - step_started:.1f} s)", flush=True)
    except Failure:
        # What the screen showed helps more than any message.
        shot = os.path.abspath(f"e2e-failure-win{arguments.arch}.png")
        subprocess.run(["import", "-window", "root", shot], env=session.env, check=False)
        print(f"     screen saved as {shot}", file=sys.stderr)
        if session.players:
            print("     the control's log, last lines:", file=sys.stderr)
            for line in session.players[-1].log()[-15:]:
                print(f"       {line}", file=sys.stderr)
        raise
    finally:
        session.close()
    print(f"all scenarios passed on the {arguments.arch}-bit player in "
          f"{time.monotonic() - started:.1f} s")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--arch", choices=sorted(WINE), required=True,
                        help="the stub's architecture: 32 or 64 bits")
    parser.add_argument("--stub", required=True)
    parser.add_argument("--fake-control", required=True)
    parser.add_argument("--window-cleanup-test", required=True,
                        help="the program whose windows' constructors fail part way")
    parser.add_argument("--host-build", required=True, help="the native build with vorlenta-pack")
    arguments = parser.parse_args()

    pack_tool = os.path.join(arguments.host_build, "vorlenta-pack")
    sample = os.path.join(arguments.host_build, "sample.swf")
    movie_maker = os.path.join(arguments.host_build, "tests", "linux", "vorlenta_e2e_movie")
    for needed in (pack_tool, sample, movie_maker):
        if not os.path.exists(needed):
            print(f"{needed} is missing: build the preset linux first", file=sys.stderr)
            return 1

    cannot_run = host_runs(WINE[arguments.arch][0])
    if cannot_run:
        if arguments.arch == "32":
            print(f"SKIPPED: this host cannot execute 32-bit programs ({cannot_run})")
            return SKIP_STATUS
        print(f"FAILED: {cannot_run}", file=sys.stderr)
        return 1
    return run_twice_at_most(lambda: run_scenarios(arguments, pack_tool, sample, movie_maker))


if __name__ == "__main__":
    sys.exit(main())
