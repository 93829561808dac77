#!/usr/bin/env python3
"""End-to-end test of a Windows player stub under Wine, as a user would meet it.

One throw-away Wine prefix, X server and window manager serve all scenarios of one run. The
Flash control is played by tests/win32/fake_flash, built for the same architecture as the stub
and registered in that prefix under the control's class id; it logs every call it gets to a file
this driver reads. Before that control is registered, the player plays with the Ruffle page in
WebView2, whose runtime is played by tests/win32/fake_webview2, installed where the player looks
for the real one; it logs in the same way. The 32-bit player runs under the 32-bit Wine loader,
the 64-bit one under wine64, each with Wine's native 64-bit server. A host whose kernel cannot
execute the 32-bit loader runs it through qemu (scripts/i386-emulation.sh); the run fails when the
loader does not start, and reports itself skipped only where the emulator cannot be had at all.
"""

import argparse
import glob
import os
import pathlib
import pwd
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "resources", "artwork"))
from check_artwork import doubled, read_bmp  # noqa: E402
from e2e_harness import (Failure, Screenshot, XServer, check, retried_once,  # noqa: E402
                         run_twice_at_most, wait_for, windows_path)
from content_scenarios import flash_content, webview2_content  # noqa: E402
from network_scenario import network_reads  # noqa: E402
from saves_file import read_saves  # noqa: E402
from signing import SigningTools  # noqa: E402
import link_scenarios  # noqa: E402

FLASH_CLASS_KEY = r"HKCR\CLSID\{D27CDB6E-AE6D-11CF-96B8-444553540000}\InprocServer32"
# The Evergreen WebView2 runtime's stable channel, and where its stand-in goes.
WEBVIEW2_CLIENT = "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
WEBVIEW2_VERSION = "120.0.2210.91"
WEBVIEW2_FOLDER = r"C:\Program Files (x86)\Microsoft\EdgeWebView\Application"
SCREEN = (1280, 1024)
BAR_HEIGHT = 35
GROUP_TOP = 3  # where start-up puts the button group; leaving full screen restores it
BUTTONS = {"play": 8, "fullsize": 72, "stop": 136}  # left within the button group
BUTTON_SIZE = 25
BLUE = (0, 0, 255)  # what the stand-in control paints
GREEN = (0, 160, 0)  # what the stand-in runtime's view paints while the page shows a movie
WHITE = (255, 255, 255)  # Image1
OLIVE = (128, 128, 0)  # the buttons' transparent colour

# Debian's Wine: the loader of each architecture, called by path, since the `wine` wrapper picks
# the 32-bit loader whenever it is installed. The 64-bit server serves both, as Debian's own
# `wineserver` wrapper has it; where 32-bit programs run under qemu, it stays native.
WINE = {
    "32": ("/usr/lib/wine/wine", "/usr/lib/wine/wineserver64"),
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


def movie_of_stage(width_twips, height_twips):
    """A compressed movie with a stage of this size: one frame, then End."""
    body = swf_rect(0, width_twips, 0, height_twips) + struct.pack("<HH", 24 << 8, 1)
    body += b"\x40\x00" + b"\x00\x00"  # ShowFrame, End
    return b"CWS" + bytes([10]) + struct.pack("<I", 8 + len(body)) + zlib.compress(body)


def holiday_movie():
    return movie_of_stage(16000, 12000)


def large_movie(size):
    """An uncompressed 800 x 600 movie of `size` bytes, most of them one DefineBinaryData tag."""
    head = swf_rect(0, 16000, 0, 12000) + struct.pack("<HH", 24 << 8, 1)
    data = size - 8 - len(head) - 6 - 6 - 4
    tag = struct.pack("<HIHI", (87 << 6) | 0x3F, data + 6, 1, 0) + bytes(data)
    body = head + tag + b"\x40\x00" + b"\x00\x00"  # ShowFrame, End
    return b"FWS" + bytes([10]) + struct.pack("<I", 8 + len(body)) + body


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


def run_to_the_end(command, env, timeout):
    """Runs `command` until it ends, and returns its status, output and error output. Raises
    Failure when it has not ended within `timeout` seconds."""
    # Through files, not pipes: what a Wine program starts and leaves running (the server, and
    # the prefix's own processes that the first program starts) keeps them open until the end.
    with tempfile.TemporaryFile() as output, tempfile.TemporaryFile() as errors:
        try:
            status = subprocess.run(list(command), env=env, stdout=output, stderr=errors,
                                    timeout=timeout).returncode
        except subprocess.TimeoutExpired:
            raise Failure(f"{' '.join(command)} did not finish in {timeout} s") from None
        output.seek(0)
        errors.seek(0)
        return (status, output.read().decode(errors="replace"),
                errors.read().decode(errors="replace").strip())


class Session:
    """Xvfb, openbox and a Wine prefix of our own for one architecture, all removed again in
    close()."""

    def __init__(self, arch):
        self.arch = arch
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
        os.mkdir(self.prefix)
        retried_once("starting the wineserver", self.start_server)
        retried_once("making the prefix", lambda: self.run(
            self.loader, "wineboot", "-i", timeout=300))
        user = pwd.getpwuid(os.getuid()).pw_name
        self.temp_folder = os.path.join(self.prefix, "drive_c", "users", user, "Temp")
        self.windows_temp_folder = f"C:\\users\\{user}\\Temp\\"
        self.appdata_folder = os.path.join(self.prefix, "drive_c", "users", user, "AppData",
                                           "Roaming")

    def start_server(self):
        """Starts the prefix's server for the whole session: one that stays until close() is
        never met on its way out by the next tool or player, as one that ends after its last
        client can be."""
        self.run(self.server, "-p")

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
        """Runs a tool of the session and returns its output; one that waits for something that
        never comes (a window never activated, say) fails the run instead of hanging it."""
        status, output, errors = run_to_the_end(command, self.env, timeout)
        check(status == 0, f"{' '.join(command)} failed with status {status}: {errors[-500:]}")
        return output

    def reg(self, *arguments):
        """Changes the prefix's registry with Wine's own `reg`."""
        retried_once(f"reg {arguments[0]} {arguments[1]}", lambda: self.wine("reg", *arguments))

    def set_dpi(self, dpi):
        """The DPI of the screen for programs started from now on; None: Wine's own 96. Wine 8
        reads it from this value as each process starts."""
        key = r"HKCU\Control Panel\Desktop"
        if dpi is None:
            self.reg("delete", key, "/v", "LogPixels", "/f")
        else:
            self.reg("add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")

    def register_control(self, dll):
        self.reg("add", FLASH_CLASS_KEY, "/ve", "/d", windows_path(dll), "/f")
        self.reg("add", FLASH_CLASS_KEY, "/v", "ThreadingModel", "/d", "Apartment", "/f")

    def install_webview2(self, dll, browser, per_user=False):
        """Lays out the stand-in runtime as the real one is installed, and registers it: for the
        machine (in the 32-bit registry view) or, per_user, for this user only."""
        folder = os.path.join(self.prefix, "drive_c", "Program Files (x86)", "Microsoft",
                              "EdgeWebView", "Application", WEBVIEW2_VERSION)
        engine = os.path.join(folder, "EBWebView", "x64" if self.arch == "64" else "x86")
        os.makedirs(engine, exist_ok=True)
        shutil.copyfile(dll, os.path.join(engine, "EmbeddedBrowserWebView.dll"))
        shutil.copyfile(browser, os.path.join(folder, "msedgewebview2.exe"))
        if per_user:
            key = rf"HKCU\Software\Microsoft\EdgeUpdate\ClientState\{WEBVIEW2_CLIENT}"
            self.reg("add", key, "/v", "EBWebView", "/d", rf"{WEBVIEW2_FOLDER}\{WEBVIEW2_VERSION}",
                     "/f")
            return
        view = r"Software\Wow6432Node" if self.arch == "64" else "Software"
        key = rf"HKLM\{view}\Microsoft\EdgeUpdate\Clients\{WEBVIEW2_CLIENT}"
        self.reg("add", key, "/v", "pv", "/d", WEBVIEW2_VERSION, "/f")
        self.reg("add", key, "/v", "location", "/d", WEBVIEW2_FOLDER, "/f")

    def uninstall_webview2_for_the_machine(self):
        view = r"Software\Wow6432Node" if self.arch == "64" else "Software"
        self.reg("delete", rf"HKLM\{view}\Microsoft\EdgeUpdate\Clients\{WEBVIEW2_CLIENT}", "/f")

    def private_folders(self):
        return glob.glob(os.path.join(self.temp_folder, "vorlenta-*"))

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
    """One run of a player file, with its own control log, and the stand-in runtime's."""

    def __init__(self, session, program, name, failing=None, unknown=(), webview2_failing=None,
                 webview2_fetch=None, extra_env=None):
        self.session = session
        self.log_path = os.path.join(session.root, f"{name}.log")
        self.webview2_log_path = os.path.join(session.root, f"{name}.webview2.log")
        self.messages_path = os.path.join(session.root, f"{name}.messages")
        env = dict(session.env, FAKE_FLASH_LOG=windows_path(self.log_path),
                   FAKE_WEBVIEW2_LOG=windows_path(self.webview2_log_path),
                   # Wine traces the text of every message box on this channel.
                   WINEDEBUG="-all,+msgbox")
        if failing:
            env["FAKE_FLASH_FAIL"] = failing
        if unknown:
            env["FAKE_FLASH_UNKNOWN"] = ",".join(unknown)
        if webview2_failing:
            env["FAKE_WEBVIEW2_FAIL"] = webview2_failing
        if webview2_fetch:
            env["FAKE_WEBVIEW2_FETCH"] = webview2_fetch
        env.update(extra_env or {})
        with open(self.messages_path, "wb") as messages:
            self.process = subprocess.Popen([session.loader, program], env=env,
                                            stdout=subprocess.DEVNULL, stderr=messages)
        session.players.append(self)

    def webview2_log(self):
        try:
            with open(self.webview2_log_path, encoding="utf-8", errors="replace") as log:
                return log.read().splitlines()
        except FileNotFoundError:
            return []

    def messages(self):
        """The texts of the message boxes the player has shown."""
        with open(self.messages_path, encoding="utf-8", errors="replace") as trace:
            return re.findall(r'MSGBOX_OnInit L"(.*)"$', trace.read(), re.MULTILINE)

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


class WebView2Player(Player):
    """A player that plays through the stand-in WebView2 runtime: its log is the runtime's."""

    def log(self):
        return self.webview2_log()


def handed_over_before_the_movie(log, hand_over):
    """True when the page ran `hand_over`, and only that hand-over, before its first movie."""
    scripts = [line for line in log if line.startswith("ExecuteScript ")]
    loads = [i for i, line in enumerate(scripts) if line.startswith("ExecuteScript vorlenta.load(")]
    hand_overs = [i for i, line in enumerate(scripts) if "vorlentaSaves.handOver(" in line]
    return (bool(loads) and len(hand_overs) == 1 and scripts[hand_overs[0]] == hand_over and
            hand_overs[0] < loads[0])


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
    scale = 1  # the window's pixels to one of the design's: 2 at 192 dpi

    def __init__(self, session, stub, pack_tool, sample, work, movie_maker, artwork):
        self.session = session
        self.artwork = artwork  # the build's folder of bitmaps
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

    def control_movie_of(self, name):
        """The movie the Flash control is given by the player called `name`: a copy at the path
        of the temporary folder + Nabrix_ + name + .swf, the same on every run, by which the
        control keys the movie's saves; as a path here and as Windows names it."""
        return (os.path.join(self.session.temp_folder, f"Nabrix_{name}.swf"),
                f"{self.session.windows_temp_folder}Nabrix_{name}.swf")

    @property
    def windows_control_movie(self):
        return self.control_movie_of("Holiday")[1]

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
        temporary_movie, _ = wait_for(
            "the temporary movie", lambda: self.temporary_movie_of(name)[1] and
            self.temporary_movie_of(name))
        player.wait_log("the movie handed to the control",
                        lambda log: f'put Movie#102 = "{self.control_movie_of(name)[1]}"' in log)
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
                        lambda log: f'put Movie#102 = "{self.windows_control_movie}"' in log)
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

    def button_square(self, window, name):
        """The button's left, top and size on the screen, at the window's scale."""
        scale = self.scale
        left, top, width, height = self.session.geometry(window)
        group = group_left(max(width // scale, 300))
        return (left + scale * (group + BUTTONS[name]),
                top + height - scale * (BAR_HEIGHT - GROUP_TOP - 4), scale * BUTTON_SIZE)

    def button_states(self, window):
        """Which buttons show an enabled (orange) picture."""
        squares = {name: self.button_square(window, name) for name in BUTTONS}
        shot = self.session.screenshot()
        return {name: orange_pixels(shot, *square) > 20 for name, square in squares.items()}

    def wait_buttons(self, window, expected):
        try:
            wait_for("the buttons' states", lambda: self.button_states(window) == expected, 10)
        except Failure:
            raise Failure(f"button states {self.button_states(window)}, expected "
                          f"{expected}") from None

    def button_centre(self, window, name):
        left, top, size = self.button_square(window, name)
        return left + size // 2, top + size // 2

    def button_picture(self, window, name):
        return self.session.screenshot().region(*self.button_square(window, name))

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
        return self.session.screenshot().pixel(
            left + width // 2, top + (height - self.scale * BAR_HEIGHT) // 2)

    def wait_content(self, window, colour, what):
        wait_for(what, lambda: self.content_colour(window) == colour)

    def wait_geometry(self, window, wanted, what):
        try:
            return wait_for(what, lambda: self.session.geometry(window) == wanted)
        except Failure:
            raise Failure(f"{what}: client area {self.session.geometry(window)}, expected "
                          f"{wanted}") from None

    def flash_movie_path_per_identity(self):
        """The control keys a movie's saves by its path: it is given the movie at the same path
        on every run of a player file, another for another name, the same to two copies at once;
        a window that closes deletes the copy, unless the other's control holds it open, and
        the other copy makes it again when it needs it."""
        outing = os.path.join(self.work, "Outing.exe")
        shutil.copyfile(self.holiday, outing)
        given = []
        for program, name, run in ((self.holiday, "Holiday", "first"),
                                   (self.holiday, "Holiday", "second"), (outing, "Outing", "other")):
            player = Player(self.session, program, f"movie-path-{run}")
            window = wait_for(f"the window Vorlenta - {name}",
                              lambda: self.session.windows_named(f"Vorlenta - {name}"))[0]
            log = player.wait_log("the movie handed to the control", lambda log: any(
                line.startswith('put Movie#102 = "C:') for line in log))
            given += [line for line in log if line.startswith('put Movie#102 = "C:')]
            with open(self.control_movie_of(name)[0], "rb") as copy:
                check(copy.read() == self.movie, "the control's movie differs from the appended one")
            self.wait_settled(player, window)
            self.session.key(window, "alt+F4")
            check(player.wait_exit() == 0, "closing the window did not end the player cleanly")
            check(not os.path.exists(self.control_movie_of(name)[0]),
                  "the control's movie outlived the window")
        holiday, outing_line = (f'put Movie#102 = "{self.control_movie_of(name)[1]}"'
                                for name in ("Holiday", "Outing"))
        check(given == [holiday, holiday, outing_line], f"the control was given {given}")

        first = Player(self.session, self.holiday, "movie-path-together-1")
        first.wait_log("the first copy's movie", lambda log: holiday in log)
        second = Player(self.session, self.holiday, "movie-path-together-2")
        second.wait_log("the second copy's movie", lambda log: holiday in log)
        windows = wait_for("both windows", lambda: len(self.session.windows_named(
            "Vorlenta - Holiday")) == 2 and self.session.windows_named("Vorlenta - Holiday"))
        self.session.key(windows[0], "alt+F4")
        remaining = first if first.process.poll() is None else second
        wait_for("one copy to end", lambda: (first.process.poll() is None) !=
                 (second.process.poll() is None))
        self.session.key(self.session.windows_named("Vorlenta - Holiday")[0], "alt+F4")
        check(remaining.wait_exit() == 0 and first.wait_exit() == 0 and second.wait_exit() == 0,
              "the two copies did not end cleanly")
        check(not os.path.exists(self.control_movie_of("Holiday")[0]),
              "the control's movie outlived both windows")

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
        movie_line = f'put Movie#102 = "{self.windows_control_movie}"'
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
        movie_line = f'put Movie#102 = "{self.windows_control_movie}"'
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

    def signed_player_file(self):
        """A player file signed after packing plays its movie as it did unsigned."""
        program = os.path.join(self.work, "Signed.exe")
        SigningTools(self.work).sign(self.holiday, program)
        player = Player(self.session, program, "signed")
        window = wait_for("the window Vorlenta - Signed",
                          lambda: self.session.windows_named("Vorlenta - Signed"))[0]
        temporary_movie, _ = wait_for(
            "the temporary movie", lambda: self.temporary_movie_of("Signed")[1] and
            self.temporary_movie_of("Signed"))
        player.wait_log("the movie handed to the control",
                        lambda log: f'put Movie#102 = "{self.control_movie_of("Signed")[1]}"' in log)
        with open(temporary_movie, "rb") as copy:
            check(copy.read() == self.movie, "the temporary movie differs from the signed one's")
        self.wait_settled(player, window)
        client = self.session.geometry(window)[2:]
        check(client == (800, 635), f"client area {client}, expected (800, 635)")
        self.wait_content(window, BLUE, "the control to show")
        self.session.key(window, "alt+F4")
        check(player.wait_exit() == 0, "closing the window did not end the player cleanly")
        check(not os.path.exists(temporary_movie), "the temporary movie outlived the window")

    def twice_the_dpi(self):
        """At 192 dpi the window is laid out at twice the design's size: the stage-fitted
        client area, the bar and its buttons, with the control filling the area above the bar;
        and the buttons work. The stage is small, so that the doubled window fits the screen."""
        movie_path = os.path.join(self.work, "small.swf")
        with open(movie_path, "wb") as movie:
            movie.write(movie_of_stage(6000, 4000))  # 300 x 200 pixels
        program = os.path.join(self.work, "Small.exe")
        subprocess.run([self.pack_tool, "build", "--stub", self.stub, "--movie", movie_path,
                        "--output", program], check=True, stdout=subprocess.DEVNULL)
        self.session.set_dpi(192)
        try:
            player = Player(self.session, program, "192-dpi")
            window = wait_for("the window Vorlenta - Small",
                              lambda: self.session.windows_named("Vorlenta - Small"))[0]
            player.wait_log("the movie handed to the control",
                            lambda log: any(line.startswith("put Movie#102 = \"C:") for line in log))
            self.wait_settled(player, window)
            left, top, width, height = self.session.geometry(window)
            check((width, height) == (600, 470),
                  f"client area {width} x {height} at 192 dpi, expected 600 x 470")
            player.wait_log("the control placed over 600 x 400",
                            lambda log: [l for l in log if l.startswith("SetObjectRects")][-1]
                            == "SetObjectRects 0,0,600x400")
            self.scale = 2
            self.wait_content(window, BLUE, "the control to show")
            # The control ends where the bar of 70 pixels begins.
            shot = self.session.screenshot()
            for x in (left + 1, left + width // 2, left + width - 2):
                check(shot.pixel(x, top + 399) == BLUE and shot.pixel(x, top + 400) != BLUE,
                      f"the control and the bar do not meet 70 pixels above the bottom at x {x}")
            self.wait_buttons(window, {"play": False, "fullsize": True, "stop": True})
            self.check_faces_drawn_twice_as_fine(window)
            self.press(window, "stop", player, lambda log, start: lines_after(
                log, start, ["Stop", 'put Movie#102 = "temp.swf"', "window hidden"]))
            self.wait_content(window, WHITE, "the white backdrop after Stop")
            self.wait_buttons(window, {"play": True, "fullsize": False, "stop": False})
            self.press(window, "play", player, lambda log, start: lines_after(
                log, start, ['put Movie#102 = "temp.swf"', "window shown", "focus"]))
            self.wait_content(window, BLUE, "the control to show again after Play")
            self.wait_buttons(window, {"play": False, "fullsize": True, "stop": True})
            self.session.key(window, "alt+F4")
            check(player.wait_exit() == 0, "closing the window did not end the player cleanly")
        finally:
            self.scale = 1
            self.session.set_dpi(None)

    def check_faces_drawn_twice_as_fine(self, window):
        """The buttons show their 2x pictures pixel for pixel, olive showing the bar, and not their
        1x pictures enlarged."""
        faces = {"play": "play_disabled", "fullsize": "fullsize_up", "stop": "stop_up"}
        sharp = {b: read_bmp(pathlib.Path(self.artwork, f"{f}_2x.bmp")) for b, f in faces.items()}
        enlarged = {b: doubled(read_bmp(pathlib.Path(self.artwork, f"{f}.bmp")))
                    for b, f in faces.items()}
        # No button may show its Hot face.
        self.session.run("xdotool", "mousemove", "--sync", "0", "0")

        def differences(shot, button, expected):
            left, top, size = self.button_square(window, button)
            return sum(1 for y in range(size) for x in range(size)
                       if expected[y][x] != OLIVE
                       and any(abs(a - b) > 3 for a, b in zip(shot.pixel(left + x, top + y),
                                                              expected[y][x])))

        def drawn_from_2x():
            shot = self.session.screenshot()
            return all(differences(shot, b, sharp[b]) == 0 for b in faces) and shot
        shot = wait_for("the buttons drawn from the 2x pictures", drawn_from_2x)
        for button in faces:
            off = differences(shot, button, enlarged[button])
            check(off >= 20, f"{button}: the enlarged 1x picture differs in only {off} pixels, so "
                             "the screen cannot tell the two apart")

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


class WebView2Scenarios(Scenarios):
    """The player where the Flash control is missing: the Ruffle page in the stand-in WebView2
    runtime, whose DLL and browser process are `runtime`."""

    def __init__(self, session, stub, pack_tool, sample, work, movie_maker, artwork, runtime):
        super().__init__(session, stub, pack_tool, sample, work, movie_maker, artwork)
        self.runtime = runtime

    def install_runtime(self, per_user=False):
        self.session.install_webview2(*self.runtime, per_user=per_user)

    def no_playback_engine(self):
        """Neither the Flash control nor the runtime: one message naming the runtime and where to
        get it, status 3, and nothing left behind."""
        player = Player(self.session, self.holiday, "no-engine")
        box = wait_for("the message box", lambda: self.session.windows_named("Holiday"))[0]
        check(not self.session.windows_named("Vorlenta.*"), "the player window was shown")
        self.session.key(box, "Return")
        status = player.wait_exit()
        check(status == 3, f"the player without an engine ended with status {status}, not 3")
        messages = player.messages()
        check(len(messages) == 1 and "Microsoft Edge WebView2 Runtime" in messages[0] and
              "https://developer.microsoft.com/microsoft-edge/webview2/" in messages[0],
              f"the message does not name the runtime and where to get it: {messages}")
        check(not self.session.private_folders(),
              f"left behind: {self.session.private_folders()}")

    def fetched(self, log):
        """The requests the page made through the player's handler: url -> (status, headers)."""
        answers = {}
        for line in log:
            found = re.match(r"fetch (\S+) -> (\d+) \[(.*)\] (\d+) bytes$", line)
            if found:
                answers[found.group(1)] = (int(found.group(2)), found.group(3))
        return answers

    def webview2_saves(self):
        """What the page reports of the movie's saves is kept in %APPDATA%\\Vorlenta, in the
        roaming profile, and handed to the page on the next start before the movie loads."""
        store = os.path.join(self.session.appdata_folder, "Vorlenta", "Nabrix_Holiday.saves")
        check(not os.path.exists(store), f"{store} is there before any movie saved")
        report = "save-set vorlenta.invalid%2Fcontent%2Fmovie.swf%2Fsave AAEC%3D"
        player = WebView2Player(self.session, self.holiday, "webview2-saves",
                                extra_env={"FAKE_WEBVIEW2_MOVIE_POSTS": report})
        window = wait_for("the window Vorlenta - Holiday",
                          lambda: self.session.windows_named("Vorlenta - Holiday"))[0]
        log = player.wait_log("the page's report", lambda log: f"page posts {report}" in log)
        check(handed_over_before_the_movie(log, "ExecuteScript vorlentaSaves.handOver(104857600, [])"),
              "the page was not handed the saves, none yet, before the movie")
        wait_for("the saves file", lambda: os.path.exists(store))
        entries = read_saves(store)
        check(entries == {"vorlenta.invalid/content/movie.swf/save": "AAEC="}, f"the store holds {entries}")
        self.wait_settled(player, window)
        self.session.key(window, "alt+F4")
        check(player.wait_exit() == 0, "closing the window did not end the player cleanly")

        player = WebView2Player(self.session, self.holiday, "webview2-saves-again")
        window = wait_for("the window Vorlenta - Holiday",
                          lambda: self.session.windows_named("Vorlenta - Holiday"))[0]
        hand_over = ('ExecuteScript vorlentaSaves.handOver(104857600, '
                     '["vorlenta.invalid%2Fcontent%2Fmovie.swf%2Fsave", "AAEC%3D"])')
        log = player.wait_log("the movie loaded", lambda log: any(
            line.startswith("ExecuteScript vorlenta.load(") for line in log))
        check(handed_over_before_the_movie(log, hand_over),
              "the page was not handed the saves before the movie:\n" + "\n".join(
                  line for line in log if line.startswith("ExecuteScript ")))
        self.wait_settled(player, window)
        self.session.key(window, "alt+F4")
        check(player.wait_exit() == 0, "closing the window did not end the player cleanly")
        check(read_saves(store) == entries, "a start without changes changed the saves")
        os.remove(store)

    def webview2_session(self):
        player = WebView2Player(self.session, self.holiday, "webview2")
        window = wait_for("the window Vorlenta - Holiday",
                          lambda: self.session.windows_named("Vorlenta - Holiday"))[0]
        player.wait_log("the movie the page was served",
                        lambda log: "movie matches Nabrix_Holiday.swf" in log)
        self.wait_settled(player, window)
        self.check_webview2_start_up(player, window)
        self.webview2_stop_then_play(player, window)
        for leave in ("Escape", "double-click"):
            self.webview2_full_size_and_back(player, window, leave)
        self.session.key(window, "alt+F4")
        check(player.wait_exit() == 0, "closing the window did not end the player cleanly")
        log = player.log()
        check(lines_after(log, 0, ["controller Close", "environment released"]),
              "the view was not closed and the engine let go:\n" + "\n".join(log[-8:]))
        # The stand-in's browser holds a file in the user-data folder for half a second after
        # the engine is let go: the folder can only have gone if the player waited for it.
        check(not self.session.private_folders(),
              f"left behind: {self.session.private_folders()}")

    def check_webview2_start_up(self, player, window):
        log = player.log()
        left, top, width, height = self.session.geometry(window)
        check((width, height) == (800, 635), f"client area {width} x {height}, expected 800 x 635")
        check(left == (SCREEN[0] - width) // 2, f"the window is not centred: client area at {left}")
        self.wait_content(window, GREEN, "the page's view to show the movie")
        self.wait_buttons(window, {"play": False, "fullsize": True, "stop": True})

        created = [line for line in log if line.startswith("CreateEnvironment ")]
        check(len(created) == 1, f"{len(created)} environments created")
        folder = re.match(r"CreateEnvironment true runtime 0 options given folder (.+)$", created[0])
        check(folder, f"the environment was not asked for as the loader does: {created[0]}")
        movie_folder = self.windows_temporary_movie.rsplit("\\", 1)[0]
        check(folder.group(1) == movie_folder + "\\WebView2",
              f"the user-data folder {folder.group(1)} is not in the player's own folder")
        check(lines_after(log, 0, ["the temporary movie is there",
                                   "CreateCoreWebView2Controller in a shown window"]),
              "the engine started before the movie was out or the window showed")
        # As in the WebKitGTK host, the movie's sound needs no click first.
        check("options: arguments --autoplay-policy=no-user-gesture-required "
              "--allow-running-insecure-content, language , version "
              "86.0.616.0, single sign-on off" in log, "the environment's options are not ours")
        for setting in ("AreDevToolsEnabled", "AreDefaultContextMenusEnabled",
                        "AreHostObjectsAllowed", "IsZoomControlEnabled", "IsStatusBarEnabled",
                        "AreBrowserAcceleratorKeysEnabled"):
            check(f"put {setting} = false" in log, f"{setting} was not switched off")
        check("put_DefaultBackgroundColor alpha 0" in log, "the view is not transparent")
        check("AddWebResourceRequestedFilter https://vorlenta.invalid/* context 0" in log,
              "the page's origin is not served by the player")
        check(lines_after(log, 0, ["add NavigationStarting", "add NewWindowRequested",
                                   "Navigate https://vorlenta.invalid/index.html"]),
              "navigation away and new windows are not refused before the page opens")
        check(not any(line.startswith("unexpected") or "before the page was ready" in line
                      for line in log), "calls the player should not make:\n" + "\n".join(
                          line for line in log if line.startswith("unexpected")))

        answers = self.fetched(log)
        origin = "https://vorlenta.invalid/"
        expected = {"index.html": "text/html", "player.css": "text/css",
                    "player.js": "text/javascript", "ruffle/ruffle.js": "text/javascript",
                    "content/movie.swf?load=1": "application/x-shockwave-flash"}
        for name, kind in expected.items():
            check(answers.get(origin + name) == (200, f"Content-Type: {kind}|Cache-Control: no-store"),
                  f"{name} was answered {answers.get(origin + name)}")
        engine = {url: answer for url, answer in answers.items() if "/ruffle/" in url and
                  not url.endswith("/ruffle.js")}
        served = sorted(url.rsplit("/", 1)[1] for url, answer in engine.items() if answer[0] == 200)
        check(len(served) == 2 and served[0].endswith(".wasm") and served[1].startswith("core."),
              f"not exactly one of Ruffle's builds was served: {served}")
        check(any(answer == (200, "Content-Type: application/wasm|Cache-Control: no-store")
                  for answer in engine.values()), "the engine build is not served as wasm")
        check(len(engine) == 4 and all(answer[0] in (200, 404) for answer in engine.values()),
              f"Ruffle's other build was not refused: {engine}")

    def webview2_stop_then_play(self, player, window):
        self.press(window, "stop", player, lambda log, start: lines_after(log, start, [
            "ExecuteScript vorlenta.stop()", "ExecuteScript vorlenta.clear()",
            "ExecuteScript vorlenta.show(false)"]))
        self.wait_content(window, WHITE, "the white backdrop after Stop")
        self.wait_buttons(window, {"play": True, "fullsize": False, "stop": False})
        os.remove(self.temporary_movie)
        self.press(window, "play", player, lambda log, start: lines_after(log, start, [
            "ExecuteScript vorlenta.clear()", 'ExecuteScript vorlenta.load("content/movie.swf?load=2")',
            "ExecuteScript vorlenta.show(true)", "movie matches Nabrix_Holiday.swf"]))
        with open(self.temporary_movie, "rb") as copy:
            check(copy.read() == self.movie, "Play did not recreate the temporary movie")
        self.wait_content(window, GREEN, "the page's view to show again after Play")
        self.wait_buttons(window, {"play": False, "fullsize": True, "stop": True})

    def webview2_full_size_and_back(self, player, window, leave):
        """The keys and clicks go to the view's own thread; the page forwards them."""
        self.wait_settled(player, window)
        placed = self.session.geometry(window)
        start = len(player.log())
        self.press(window, "fullsize", player, lambda log, start: "MoveFocus 0" in log[start:])
        self.wait_geometry(window, (0, 0) + SCREEN, "full screen")
        wait_for("the page over the whole screen, without the bar", lambda:
                 self.session.screenshot().pixel(SCREEN[0] // 2, SCREEN[1] - 5) == GREEN, 10)
        if leave == "Escape":
            self.session.key(window, "Escape")
            forwarded = ["view key down 27", "page posts keydown Escape"]
        else:
            self.session.click(SCREEN[0] // 2, SCREEN[1] // 2, repeat=2)
            forwarded = ["view double-click", "page posts dblclick"]
        self.wait_geometry(window, placed, f"the placement back after {leave}")
        self.session.resync(window)
        check(lines_after(player.log(), start, forwarded),
              f"the {leave} did not reach the page's view and come back from the page")
        self.wait_buttons(window, {"play": False, "fullsize": True, "stop": True})
        self.wait_content(window, GREEN, f"the page's view after {leave}")

    def webview2_failure(self, step, result, named=False):
        """The runtime reports a failing HRESULT later, through the loop: one message with it,
        status 3, and nothing left behind, the temporary movie and the user-data folder
        included. A step of setting the view up is `named` in the message, and the page never
        opens without it."""
        player = WebView2Player(self.session, self.holiday, f"webview2-{step}-fails",
                                webview2_failing=f"{step} {result}")
        wait_for("the window Vorlenta - Holiday",
                 lambda: self.session.windows_named("Vorlenta - Holiday"))
        box = wait_for("the message box", lambda: self.session.windows_named("Holiday"))[0]
        player.wait_log("the failure", lambda log: f"{step} fails with {result}" in log)
        self.session.key(box, "Return")
        status = player.wait_exit()
        check(status == 3, f"the player whose {step} failed ended with status {status}, not 3")
        messages = player.messages()
        check(len(messages) == 1 and f"HRESULT {result}" in messages[0],
              f"not one message with the HRESULT: {messages}")
        if named:
            check(step in messages[0], f"the message does not name {step}: {messages}")
            check(not any(line.startswith("Navigate ") for line in player.log()),
                  f"the page opened though {step} failed")
        check(not self.session.private_folders(),
              f"left behind: {self.session.private_folders()}")

    def webview2_large_movie(self):
        """A large movie is served from its file as the page reads it: answering the page holds
        no copy of it, which in a 32-bit address space could fail for its size alone."""
        size = 32 << 20
        movie = os.path.join(self.work, "Large.swf")
        with open(movie, "wb") as out:
            out.write(large_movie(size))
        program = os.path.join(self.work, "Large.exe")
        subprocess.run([self.pack_tool, "build", "--stub", self.stub, "--movie", movie,
                        "--output", program], check=True, stdout=subprocess.DEVNULL)
        player = WebView2Player(self.session, program, "webview2-large")
        window = wait_for("the window Vorlenta - Large",
                          lambda: self.session.windows_named("Vorlenta - Large"))[0]
        player.wait_log("the large movie the page was served",
                        lambda log: "movie matches Nabrix_Large.swf" in log)
        held = [int(found.group(1)) for found in (
            re.match(r"answer to \S+/movie\.swf\?load=1 held (-?\d+) KiB more$", line)
            for line in player.log()) if found]
        check(len(held) == 1 and held[0] < (size >> 10) // 4,
              f"answering the page held {held} KiB more for a movie of {size >> 10} KiB")
        self.session.key(window, "alt+F4")
        check(player.wait_exit() == 0, "closing the window did not end the player cleanly")
        check(not self.session.private_folders(),
              f"left behind: {self.session.private_folders()}")

    def webview2_per_user(self):
        """A runtime installed for this user only is found as well."""
        self.session.uninstall_webview2_for_the_machine()
        self.install_runtime(per_user=True)
        player = WebView2Player(self.session, self.holiday, "webview2-per-user")
        window = wait_for("the window Vorlenta - Holiday",
                          lambda: self.session.windows_named("Vorlenta - Holiday"))[0]
        player.wait_log("the movie the page was served",
                        lambda log: "movie matches Nabrix_Holiday.swf" in log)
        self.wait_settled(player, window)
        self.session.key(window, "alt+F4")
        check(player.wait_exit() == 0, "closing the window did not end the player cleanly")
        check(not self.session.private_folders(),
              f"left behind: {self.session.private_folders()}")

    def flash_chosen_over_webview2(self):
        """With the Flash control installed as well as the runtime, the Flash control plays."""
        player = Player(self.session, self.holiday, "flash-and-webview2")
        window = wait_for("the window Vorlenta - Holiday",
                          lambda: self.session.windows_named("Vorlenta - Holiday"))[0]
        wait_for("the temporary movie", lambda: self.windows_temporary_movie)
        player.wait_log("the movie handed to the control",
                        lambda log: f'put Movie#102 = "{self.windows_control_movie}"' in log)
        self.wait_settled(player, window)
        check(not player.webview2_log(), "the WebView2 runtime was started as well")
        self.session.key(window, "alt+F4")
        check(player.wait_exit() == 0, "closing the window did not end the player cleanly")


def program_passes(session, program):
    """Runs a test program of the front end's windows, which says what failed on one line."""
    status, output, errors = run_to_the_end([session.loader, program], session.env, 60)
    check(status == 0, f"{program}: {output.strip() or errors}")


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


def why_no_emulator():
    """None when 32-bit programs could be run here through qemu (scripts/i386-emulation.sh
    registers it), else why not."""
    if os.geteuid() != 0:
        return "registering an emulator needs root"
    with open("/proc/filesystems", encoding="utf-8") as filesystems:
        if re.search(r"\bbinfmt_misc$", filesystems.read(), re.MULTILINE):
            return None
    if glob.glob(f"/lib/modules/{os.uname().release}/**/binfmt_misc.ko*", recursive=True):
        return None
    return "the kernel has no binfmt_misc"


def on_ci():
    """True in a CI run, which says so in CI=true, as the common CI services do."""
    return os.environ.get("CI", "").lower() in ("true", "1", "yes")


def run_scenarios(arguments, pack_tool, sample, movie_maker, game_maker):
    started = time.monotonic()
    session = Session(arguments.arch)
    try:
        work = os.path.join(session.root, "files")
        os.mkdir(work)
        scenarios = Scenarios(session, arguments.stub, pack_tool, sample, work, movie_maker,
                              arguments.artwork)
        webview2 = WebView2Scenarios(session, arguments.stub, pack_tool, sample, work, movie_maker,
                                     arguments.artwork, (arguments.fake_webview2,
                                                         arguments.fake_webview2_browser))
        steps = [
            ("control not installed", scenarios.control_not_installed),
            ("no playback engine at all", webview2.no_playback_engine),
            ("the WebView2 declarations' slots as published", lambda: program_passes(
                session, arguments.webview2_slots_test)),
            ("install the stand-in WebView2 runtime", webview2.install_runtime),
            ("WebView2: start-up, Stop and Play, full size, Alt+F4", webview2.webview2_session),
            ("WebView2: the environment fails", lambda: webview2.webview2_failure(
                "environment", "0x80070005")),
            ("WebView2: the view fails", lambda: webview2.webview2_failure(
                "controller", "0x8007000E")),
            ("WebView2: a setting fails", lambda: webview2.webview2_failure(
                "put_AreDevToolsEnabled", "0x80004005", named=True)),
            ("WebView2: navigation blocking fails to register", lambda: webview2.webview2_failure(
                "add_NavigationStarting", "0x8007000E", named=True)),
            ("WebView2: the page's origin fails to register", lambda: webview2.webview2_failure(
                "AddWebResourceRequestedFilter", "0x80070057", named=True)),
            ("WebView2: a large movie, served from its file", webview2.webview2_large_movie),
            ("WebView2: the movie reads from a server without CORS headers",
             lambda: network_reads(webview2, WebView2Player)),
            ("WebView2: a game of several files, bundled and beside", lambda: webview2_content(
                webview2, WebView2Player, game_maker)),
            ("WebView2: the movie's saves kept and handed back", webview2.webview2_saves),
            ("WebView2: a runtime for this user only", webview2.webview2_per_user),
            ("WebView2: a movie's links", lambda: link_scenarios.movie_links(
                webview2, WebView2Player)),
            ("register the stand-in control", lambda: session.register_control(
                arguments.fake_control)),
            ("stub without a movie", scenarios.stub_without_movie),
            ("Holiday: start-up, Stop and Play, full size, Alt+F4", scenarios.holiday_session),
            ("the Flash control before WebView2", webview2.flash_chosen_over_webview2),
            ("the Flash control's movie path per player file", scenarios.flash_movie_path_per_identity),
            ("the Flash control's Base: a game of several files", lambda: flash_content(
                scenarios, Player, game_maker)),
            ("the bundled sample movie", scenarios.sample_movie),
            ("twice the DPI", scenarios.twice_the_dpi),
            ("a player file signed after packing", scenarios.signed_player_file),
            ("a long path outside the ANSI code page", scenarios.long_path_outside_the_code_page),
            ("a control that fails to stop", scenarios.failing_stop),
            ("a control without the initial settings", scenarios.control_without_the_settings),
            ("logging off with the window open", scenarios.logging_off),
            ("constructors that fail leave no window", lambda: program_passes(
                session, arguments.window_cleanup_test)),
            ("the window follows a change of DPI", lambda: program_passes(
                session, arguments.dpi_change_test)),
            ("the bar's buttons are named for a screen reader", lambda: program_passes(
                session, arguments.bar_access_test)),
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
    parser.add_argument("--dpi-change-test", required=True,
                        help="the program that tells the main window of a change of DPI")
    parser.add_argument("--bar-access-test", required=True,
                        help="the program that reads the bar's buttons as a screen reader does")
    parser.add_argument("--fake-webview2", required=True,
                        help="the stand-in runtime's EmbeddedBrowserWebView.dll")
    parser.add_argument("--fake-webview2-browser", required=True,
                        help="the stand-in runtime's browser process")
    parser.add_argument("--webview2-slots-test", required=True,
                        help="the program that checks the WebView2 declarations' slots")
    parser.add_argument("--host-build", required=True, help="the native build with vorlenta-pack")
    parser.add_argument("--artwork", required=True, help="the build's folder of bitmaps")
    arguments = parser.parse_args()

    pack_tool = os.path.join(arguments.host_build, "vorlenta-pack")
    sample = os.path.join(arguments.host_build, "sample.swf")
    movie_maker = os.path.join(arguments.host_build, "tests", "linux", "vorlenta_e2e_movie")
    game_maker = os.path.join(arguments.host_build, "tests", "linux", "vorlenta_multi_file_movie")
    for needed in (pack_tool, sample, movie_maker, game_maker):
        if not os.path.exists(needed):
            print(f"{needed} is missing: build the preset linux first", file=sys.stderr)
            return 1

    cannot_run = host_runs(WINE[arguments.arch][0])
    if not cannot_run:
        return run_twice_at_most(lambda: run_scenarios(arguments, pack_tool, sample, movie_maker,
                                                              game_maker))
    no_emulator = why_no_emulator() if arguments.arch == "32" else None
    # CI is where the 32-bit player is seen playing: a skip there would hide it.
    if no_emulator and not on_ci():
        print(f"SKIPPED: this host can neither execute 32-bit programs ({cannot_run}) nor have "
              f"them emulated ({no_emulator})")
        return SKIP_STATUS
    print(f"FAILED: {cannot_run}", file=sys.stderr)
    if no_emulator:
        print(f"     a CI run must play the 32-bit player, but this host cannot have the emulator "
              f"({no_emulator})", file=sys.stderr)
    elif arguments.arch == "32":
        print("     this host can run 32-bit programs through qemu: as root, run "
              "scripts/i386-emulation.sh (scripts/install-deps.sh windows does)", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
