#!/usr/bin/env python3
"""End-to-end tests of the Linux player: the real program in a private Xvfb with openbox, driven
with xdotool and read back with xwininfo and screenshots.

Every wait has a deadline and polls; every process and folder a test makes is removed however the
test ends. Run one case: e2e.py --player STUB --pack PACK --movie-maker MAKER CASE
"""

import argparse
import glob
import json
import os
import pathlib
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "resources", "artwork"))
from check_artwork import OLIVE, doubled, read_bmp  # noqa: E402
from e2e_harness import (Failure, Screenshot, XServer, check, holds_within,  # noqa: E402
                         run_twice_at_most, wait_for)

SCREEN_WIDTH = 1280
SCREEN_HEIGHT = 1024

# The test movie's colours (e2e_movie.cpp): its background, and the card of its first second.
BACKGROUND = (0x1E, 0x5A, 0xA8)
CARD = (0xFF, 0xD2, 0x00)
WHITE = (0xFF, 0xFF, 0xFF)
GREEN_CARD = (0x3C, 0xB3, 0x71)

BAR_HEIGHT = 35
BUTTON_GROUP_WIDTH = 169
BUTTON_GROUP_TOP = 3
BUTTON_LEFTS = {"play": 8, "fullsize": 72, "stop": 136}
BUTTON_SIZE = 25

# Generous: the machine may be slow and shared; the waits end as soon as the condition holds.
START_DEADLINE = 60.0
STEP_DEADLINE = 20.0
# The player's own: a start that takes no step for this long has stalled.
STALL_SECONDS = 20.0


def close_to(colour, expected, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


class Geometry:
    """A window's client area (x, y, width, height) in root coordinates."""

    def __init__(self, x, y, width, height):
        self.x, self.y, self.width, self.height = x, y, width, height

    def __eq__(self, other):
        return (self.x, self.y, self.width, self.height) == (
            other.x, other.y, other.width, other.height)

    def __repr__(self):
        return f"{self.width}x{self.height}+{self.x}+{self.y}"


class Session:
    """A private X server with a window manager, a scratch folder and the players started."""

    def __init__(self, args):
        self.args = args
        self.players = []
        self.folder = tempfile.mkdtemp(prefix="vorlenta-e2e-")
        self.runtime = os.path.join(self.folder, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.env = None
        self.x_server = None

    def __enter__(self):
        # The C locale on purpose: the engine must start in it too.
        try:
            self.x_server = XServer(SCREEN_WIDTH, SCREEN_HEIGHT, dict(
                os.environ, XDG_RUNTIME_DIR=self.runtime, TMPDIR=self.folder, LC_ALL="C",
                LANG="C"))
        except BaseException:
            shutil.rmtree(self.folder, ignore_errors=True)
            raise
        self.env = self.x_server.env
        return self

    def __exit__(self, *exc):
        for process in reversed(self.players):
            if process.poll() is None:
                process.kill()
            # The engine's processes live in the player's own session.
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            process.wait()
        if self.x_server:
            self.x_server.close()
        shutil.rmtree(self.folder, ignore_errors=True)
        return False

    def run(self, command, check=False):
        return subprocess.run(command, env=self.env, capture_output=True, text=True, check=check)

    def make_player(self, name, width_twips=16000, height_twips=12000, script_url=None,
                    actions=()):
        """`actions` are the movie maker's options: ["--fscommand", "1", "quit", ""], say."""
        movie = os.path.join(self.folder, f"{name}.swf")
        subprocess.run([self.args.movie_maker, movie, str(width_twips), str(height_twips)] +
                       ([script_url] if script_url else []) + list(actions), check=True)
        player = os.path.join(self.folder, name)
        subprocess.run([self.args.pack, "build", "--stub", self.args.player, "--movie", movie,
                        "--output", player], check=True, capture_output=True)
        os.chmod(player, 0o755)
        return player

    def start(self, player, env=None):
        process = subprocess.Popen([player], env=env or self.env, cwd=self.folder,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                   start_new_session=True)
        self.players.append(process)
        return process

    def temporary_movie(self, name):
        """Where the one running player of that name keeps its movie: in its own folder."""
        found = glob.glob(os.path.join(self.runtime, "vorlenta-*", f"Nabrix_{name}.swf"))
        return found[0] if len(found) == 1 else os.path.join(self.runtime, f"Nabrix_{name}.swf")

    def window_of(self, caption, deadline=START_DEADLINE):
        def search():
            found = self.run(["xdotool", "search", "--onlyvisible", "--name", f"^{caption}$"])
            ids = found.stdout.split()
            return ids[0] if ids else None
        return wait_for(f"a window titled {caption!r}", search, deadline)

    def xwininfo(self, window, frame=False):
        command = ["xwininfo", "-id", window] + (["-frame"] if frame else [])
        info = self.run(command, check=True).stdout

        def field(label):
            return int(re.search(rf"{label}:\s+(-?\d+)", info).group(1))
        return Geometry(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                        field("Width"), field("Height")), info

    def client(self, window):
        return self.xwininfo(window)[0]

    def screenshot(self):
        return Screenshot(self.env)

    def click(self, x, y, repeat=1):
        self.run(["xdotool", "mousemove", "--sync", str(x), str(y)], check=True)
        self.run(["xdotool", "click", "--repeat", str(repeat), "--delay", "60", "1"],
                 check=True)

    def key(self, x, y, name):
        # xdotool types into the window under the pointer.
        self.run(["xdotool", "mousemove", "--sync", str(x), str(y)], check=True)
        self.run(["xdotool", "key", name], check=True)


class Player:
    """A running player; `scale` is the screen pixels per logical pixel GTK lays it out in."""

    scale = 1

    def __init__(self, session, name, player_file=None, scale=1, env=None, process=None,
                 **stage):
        """`process`: the player already started, else it is started here (with `env`)."""
        self.session = session
        self.name = name
        self.scale = scale
        self.process = process or session.start(
            player_file or session.make_player(name, **stage), env)
        self.window = session.window_of(f"Vorlenta - {name}")

    @property
    def bar_height(self):
        return BAR_HEIGHT * self.scale

    def client(self):
        return self.session.client(self.window)

    def movie_point(self, fx=0.5, fy=0.5):
        c = self.client()
        return c.x + int((c.width - 1) * fx), c.y + int((c.height - self.bar_height - 1) * fy)

    def movie_colour(self, fx=0.5, fy=0.5):
        x, y = self.movie_point(fx, fy)
        return self.session.screenshot().pixel(x, y)

    def wait_for_movie_colour(self, colour, what, deadline=STEP_DEADLINE, points=None):
        points = points or [(0.5, 0.5)]

        def shows():
            shot = self.session.screenshot()
            c = self.client()
            return all(close_to(shot.pixel(c.x + int((c.width - 1) * fx),
                                           c.y + int((c.height - self.bar_height - 1) * fy)),
                                colour)
                       for fx, fy in points)
        wait_for(what, shows, deadline)

    def button_face(self, name):
        """The top left corner of a button's face on the screen."""
        c, s = self.client(), self.scale
        left = c.x + ((c.width // s - BUTTON_GROUP_WIDTH) // 2 + BUTTON_LEFTS[name]) * s
        top = c.y + c.height - (BAR_HEIGHT - BUTTON_GROUP_TOP - 4) * s
        return left, top

    def button(self, name):
        left, top = self.button_face(name)
        return left + BUTTON_SIZE * self.scale // 2, top + BUTTON_SIZE * self.scale // 2

    def press(self, name):
        self.session.click(*self.button(name))

    def wait_for_exit(self, deadline=STEP_DEADLINE):
        return wait_for(f"{self.name} to end", lambda: self.process.poll() is not None,
                          deadline) and self.process.returncode


# The cases -----------------------------------------------------------------------------------

def case_startup(session):
    player = Player(session, "Holiday")
    client = player.client()
    check((client.width, client.height) == (800, 635),
           f"client area is {client.width}x{client.height}, not 800x635")
    player.wait_for_movie_colour(BACKGROUND, "the movie's background on screen", START_DEADLINE,
                                 points=[(0.1, 0.1), (0.5, 0.5), (0.9, 0.9)])
    check(os.path.exists(session.temporary_movie("Holiday")), "no temporary movie")


def window_icons(session, window):
    """The window's _NET_WM_ICON images: (width, height, rows of ARGB values) each."""
    # xprop shows only the first 64 kB of a property unless told more.
    listing = session.run(["xprop", "-id", window, "-len", "4000000", "-notype",
                           "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"], check=True).stdout
    values = [int(v) for v in re.findall(r"\d+", listing.partition("=")[2])]
    icons = []
    while len(values) >= 2:
        width, height = values[:2]
        pixels = values[2:2 + width * height]
        check(len(pixels) == width * height, f"a {width}x{height} icon is cut short")
        icons.append((width, height, [pixels[y * width:(y + 1) * width] for y in range(height)]))
        values = values[2 + width * height:]
    return icons


def case_window_class_and_icons(session):
    # Whatever the player file is called, the desktop knows every player as one program.
    player = Player(session, "Holiday")
    wm_class = session.run(["xprop", "-id", player.window, "WM_CLASS"], check=True).stdout
    check(wm_class.strip() == 'WM_CLASS(STRING) = "vorlenta", "Vorlenta"',
          f"the window's class is {wm_class.strip()!r}")

    icons = window_icons(session, player.window)
    sizes = sorted((width, height) for width, height, _ in icons)
    expected = [(size, size) for size in (16, 24, 32, 48, 256)]
    check(sizes == expected, f"the window's icons are {sizes}, expected {expected}")
    # Each is the icon's own picture at its size: see-through corners, an orange play sign.
    for size, _, rows in icons:
        corner, centre = rows[0][0], rows[size // 2][size * 11 // 20]
        red, green, blue = centre >> 16 & 0xFF, centre >> 8 & 0xFF, centre & 0xFF
        check(corner >> 24 == 0, f"the {size} px icon's corner is not transparent")
        check(centre >> 24 == 0xFF and red > 200 and blue < 110 and red - blue > 120,
              f"the {size} px icon's centre is {red},{green},{blue}, not orange")


def case_window_shows_the_icon_it_was_packed_with(session):
    # A PNG of one colour and an odd size, so that neither can come from the player's own icon.
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))
    width, height = 40, 24
    icon = os.path.join(session.folder, "teal.png")
    with open(icon, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" +
                  chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress((b"\0" + b"\x00\x80\x80\xff" * width) * height)) +
                  chunk(b"IEND", b""))
    movie = os.path.join(session.folder, "Teal.swf")
    subprocess.run([session.args.movie_maker, movie, "16000", "12000"], check=True)
    program = os.path.join(session.folder, "Teal")
    subprocess.run([session.args.pack, "build", "--stub", session.args.player, "--movie", movie,
                    "--icon", icon, "--output", program], check=True, capture_output=True)
    player = Player(session, "Teal", player_file=program)
    icons = window_icons(session, player.window)
    check([(w, h) for w, h, _ in icons] == [(width, height)],
          f"the window's icons are {[(w, h) for w, h, _ in icons]}, not the {width}x{height} packed")
    pixels = {pixel for row in icons[0][2] for pixel in row}
    check(pixels == {0xFF008080}, f"the icon's pixels are {sorted(pixels)[:4]}, not teal")


def case_stop_play(session):
    player = Player(session, "Holiday")
    player.wait_for_movie_colour(CARD, "the movie's first frames", START_DEADLINE)
    player.wait_for_movie_colour(BACKGROUND, "the movie past its first second")
    player.press("stop")
    player.wait_for_movie_colour(WHITE, "the white backdrop after Stop",
                                 points=[(0.05, 0.05), (0.5, 0.5), (0.95, 0.95)])

    # Resizing while stopped keeps the movie hidden.
    session.run(["xdotool", "windowsize", "--sync", player.window, "700", "500"], check=True)
    wait_for("the resized window", lambda: player.client().width == 700)
    player.wait_for_movie_colour(WHITE, "the backdrop after resizing while stopped",
                                 points=[(0.05, 0.05), (0.5, 0.5), (0.95, 0.95)])
    wait_for("the window to settle", lambda: player.client().height == 500)
    shot = session.screenshot()
    c = player.client()
    check(close_to(shot.pixel(c.x + c.width // 2, c.y + (c.height - BAR_HEIGHT) // 2), WHITE),
           "the movie came back after resizing while stopped")

    player.press("play")
    player.wait_for_movie_colour(CARD, "the first frame again after Play")
    player.wait_for_movie_colour(BACKGROUND, "the movie going on after its first frame")


def full_size_round_trip(session, leave):
    player = Player(session, "Holiday")
    player.wait_for_movie_colour(BACKGROUND, "the movie playing", START_DEADLINE)
    # The user's own placement, not the start-up one, is what comes back.
    session.run(["xdotool", "windowmove", "--sync", player.window, "40", "60"], check=True)
    session.run(["xdotool", "windowsize", "--sync", player.window, "720", "540"], check=True)
    wait_for("the moved and resized window",
               lambda: (player.client().width, player.client().height) == (720, 540))
    before = player.client()
    frame_before = session.xwininfo(player.window, frame=True)[0]

    player.press("fullsize")
    wait_for("full screen", lambda: player.client() == Geometry(0, 0, SCREEN_WIDTH,
                                                                  SCREEN_HEIGHT))
    # No bar: the movie reaches the bottom of the screen.
    wait_for("the bar to go", lambda: close_to(
        session.screenshot().pixel(SCREEN_WIDTH // 2, SCREEN_HEIGHT - 5), BACKGROUND))

    leave(session, player)
    wait_for(f"the placement {before} to come back", lambda: player.client() == before)
    frame_after = session.xwininfo(player.window, frame=True)[0]
    check(frame_after == frame_before,
           f"the window's frame is {frame_after}, it was {frame_before}")
    bar_x, bar_y = before.x + 4, before.y + before.height - BAR_HEIGHT // 2
    wait_for("the bar to come back",
               lambda: not close_to(session.screenshot().pixel(bar_x, bar_y), BACKGROUND))
    player.wait_for_movie_colour(BACKGROUND, "the movie still playing")


def case_full_size_escape(session):
    full_size_round_trip(session, lambda s, player: s.key(
        SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2, "Escape"))


def case_full_size_double_click(session):
    full_size_round_trip(session, lambda s, player: s.click(
        SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2, repeat=2))


def type_key(session, name):
    """A key for the window with the focus, the pointer left where it is: moving it to where it
    already is would keep xdotool waiting for a motion that never comes."""
    session.run(["xdotool", "key", name], check=True)


def case_keys_reach_the_movie(session):
    """After a click into the movie, Tab and the next key both reach it: the movie quits at its
    second key. Tab moving the focus to the bar would leave it with one."""
    player = Player(session, "Keys", actions=["--quit-after-keys", "2"])
    player.wait_for_movie_colour(BACKGROUND, "the movie playing", START_DEADLINE)
    session.click(*player.movie_point())
    type_key(session, "Tab")
    type_key(session, "a")
    status = player.wait_for_exit()
    check(status == 0, f"exit status {status}: the movie did not have both keys")


class SessionBus:
    """A D-Bus session bus of the session's own, on which GTK's accessibility bridge and the
    AT-SPI registry it starts meet a screen reader; gone with everything it started."""

    def __init__(self, session):
        self.session = session
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=session.env,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, start_new_session=True)

    def __enter__(self):
        self.session.env["DBUS_SESSION_BUS_ADDRESS"] = self.daemon.stdout.readline().strip()
        return self

    def __exit__(self, *exc):
        os.killpg(self.daemon.pid, signal.SIGTERM)
        self.daemon.wait()
        return False


def bar_buttons(session, player):
    """The player's push buttons as AT-SPI shows them, through Debian's pyatspi."""
    listing = session.run(["/usr/bin/python3", os.path.join(HERE, "atspi_bar.py"),
                           str(player.process.pid), "list"], check=True).stdout
    return json.loads(listing) or []


def wait_for_buttons(session, player, what, **wanted):
    """Waits until each button named in `wanted` (Play, Full_size, Stop) is enabled or not, as
    given, or has the focus ("focused")."""
    def shown():
        buttons = {b["name"].replace(" ", "_"): b for b in bar_buttons(session, player)}
        return all(name in buttons and (buttons[name]["focused"] if state == "focused"
                                        else buttons[name]["enabled"] == state)
                   for name, state in wanted.items())
    wait_for(what, shown)


def case_bar_buttons_for_keyboard_and_screen_reader(session):
    with SessionBus(session):
        player = Player(session, "Holiday")
        player.wait_for_movie_colour(BACKGROUND, "the movie past its first second",
                                     START_DEADLINE)
        buttons = bar_buttons(session, player)
        check([(b["name"], b["enabled"], b["actions"]) for b in buttons] ==
              [("Play", False, ["click"]), ("Full size", True, ["click"]),
               ("Stop", True, ["click"])],
              f"a screen reader finds the buttons {buttons}")
        check(all(b["focusable"] for b in buttons), f"not every button takes the focus: {buttons}")

        # Ctrl+Tab leaves the movie, which keeps Tab, for the bar; Tab goes on to Stop.
        session.click(*player.movie_point())
        type_key(session, "ctrl+Tab")
        wait_for_buttons(session, player, "Full size to have the focus", Full_size="focused")
        type_key(session, "Tab")
        wait_for_buttons(session, player, "Stop to have the focus", Stop="focused")
        type_key(session, "Return")
        player.wait_for_movie_colour(WHITE, "the white backdrop after Return on Stop")
        wait_for_buttons(session, player, "the stopped buttons", Play=True, Stop=False,
                         Full_size=False)

        # A screen reader presses Play.
        session.run(["/usr/bin/python3", os.path.join(HERE, "atspi_bar.py"),
                     str(player.process.pid), "press", "Play"], check=True)
        player.wait_for_movie_colour(CARD, "the first frame again after Play")
        wait_for_buttons(session, player, "the playing buttons", Play=False, Stop=True,
                         Full_size=True)

        session.click(*player.movie_point())
        type_key(session, "ctrl+Tab")
        wait_for_buttons(session, player, "Full size to have the focus again",
                         Full_size="focused")
        type_key(session, "space")
        wait_for("full screen after Space on Full size",
                 lambda: player.client() == Geometry(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT))


def case_close_by_window_manager(session):
    player = Player(session, "Holiday")
    player.wait_for_movie_colour(BACKGROUND, "the movie playing", START_DEADLINE)
    check(os.path.exists(session.temporary_movie("Holiday")), "no temporary movie")
    # openbox's own binding: Alt+F4 closes the active window as its close box does. On a busy
    # machine the window may not be active yet when the key comes, so the key is sent again.
    def closed():
        session.run(["xdotool", "windowactivate", "--sync", player.window])
        session.key(*player.movie_point(), "alt+F4")
        return holds_within(lambda: player.process.poll() is not None, 3.0)
    wait_for("the window to close", closed)
    status = player.wait_for_exit()
    check(status == 0, f"exit status {status}")
    check(not os.path.exists(session.temporary_movie("Holiday")),
           "the temporary movie is still there")


def case_close_by_signal(session):
    player = Player(session, "Holiday")
    player.wait_for_movie_colour(BACKGROUND, "the movie playing", START_DEADLINE)
    player.process.send_signal(signal.SIGTERM)
    status = player.wait_for_exit()
    check(status == 0, f"exit status {status}")
    check(not os.path.exists(session.temporary_movie("Holiday")),
           "the temporary movie is still there")


def frame_extents(session, window):
    """The window manager's frame around a window: left, right, top, bottom; None until set."""
    extents = session.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"]).stdout
    sides = [int(side) for side in re.findall(r"\d+", extents.partition("=")[2])]
    return sides if len(sides) == 4 else None


def case_oversize_stage(session):
    # 10000 x 10000 pixels: the window shrinks to the screen, frame included, and the movie area
    # above the bar stays square.
    player = Player(session, "Huge", width_twips=200000, height_twips=200000)

    def fits():
        client = player.client()
        sides = frame_extents(session, player.window)
        if not sides:
            return False
        left, right, top, bottom = sides
        inside = (client.x - left >= 0 and client.y - top >= 0 and
                  client.x + client.width + right <= SCREEN_WIDTH and
                  client.y + client.height + bottom <= SCREEN_HEIGHT)
        return inside and abs(client.width - (client.height - BAR_HEIGHT)) <= 1
    wait_for("a square movie area with the whole window on screen", fits)
    player.wait_for_movie_colour(BACKGROUND, "the movie playing", START_DEADLINE)


def case_empty_stage(session):
    # A 0 x 0 stage asks for a client area of 0 x 35: the narrowest window the window manager
    # allows, narrower than the bar, and the least outer height of 240 with the frame counted in.
    player = Player(session, "Empty", width_twips=0, height_twips=0)

    def smallest():
        client = player.client()
        sides = frame_extents(session, player.window)
        return sides and client.width < 300 and client.height + sides[2] + sides[3] == 240
    wait_for("a window narrower than the bar and 240 high outside", smallest)


def case_small_stage(session):
    # A 100 x 100 stage gets a client area 100 wide, the bar cut off on the right, and the movie
    # shows at its authored size although the least height makes its area taller than the stage.
    player = Player(session, "Small", width_twips=2000, height_twips=2000,
                    script_url="javascript:void(0)")
    wait_for("a client area 100 wide", lambda: player.client().width == 100)
    player.wait_for_movie_colour(GREEN_CARD, "the movie's green card", START_DEADLINE)
    c = player.client()
    shot = session.screenshot()
    movie_height = c.height - BAR_HEIGHT
    rows = [y for y in range(movie_height)
            if close_to(shot.pixel(c.x + 50, c.y + y), GREEN_CARD)]
    columns = [x for x in range(c.width)
               if close_to(shot.pixel(c.x + x, c.y + rows[len(rows) // 2]), GREEN_CARD)]
    check(98 <= len(rows) <= 102 and 98 <= len(columns) <= 102,
          f"the stage shows {len(columns)} x {len(rows)} pixels, not 100 x 100")


def case_signal_during_message(session):
    # The header ends before the stage size: start-up stops at a message box. vorlenta-pack
    # refuses such a movie, so the player file is laid out here.
    movie = b"FWS\x0a\xff\xff\xff\xff"
    with open(session.args.player, "rb") as stub_file:
        stub = stub_file.read()
    player = os.path.join(session.folder, "Damaged")
    with open(player, "wb") as damaged:
        damaged.write(stub + struct.pack("<I", len(stub) + 4) + b"QZMK" + movie +
                      struct.pack("<I", len(movie) + 4) + b"QZMK")
    os.chmod(player, 0o755)
    for ending in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        process = session.start(player)
        session.window_of("Vorlenta")
        process.send_signal(ending)
        wait_for(f"the player to end on {ending.name} with its message box open",
                   lambda: process.poll() is not None)
        check(process.returncode not in (0, -ending), f"exit status {process.returncode}")
        check(not os.path.exists(session.temporary_movie("Damaged")),
               "the temporary movie is still there")


def case_movie_cannot_script_the_page(session):
    # Were the script run, the page would hide and show the backdrop in place of the movie.
    player = Player(session, "Holiday",
                    script_url="javascript:document.body.style.visibility='hidden'")
    player.wait_for_movie_colour(CARD, "the movie's first frames", START_DEADLINE)
    player.wait_for_movie_colour(GREEN_CARD, "the movie going on past its script request",
                                 points=[(0.1, 0.1), (0.5, 0.5), (0.9, 0.9)])


def web_processes_of(pid):
    """The player's web processes: its descendants that run WebKitWebProcess, which WebKit's
    sandbox starts through bwrap."""
    children, programs = {}, {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                programs[int(entry)] = cmdline.read().split(b"\0")[0]
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, waiting = [], list(children.get(pid, []))
    while waiting:
        process = waiting.pop()
        waiting += children.get(process, [])
        if programs.get(process, b"").endswith(b"WebKitWebProcess"):
            found.append(process)
    return found


def dismiss_message_box(session, player, deadline=STEP_DEADLINE):
    """Waits for the player's message box, a second window of its title, and presses Return."""
    def message_box():
        found = session.run(["xdotool", "search", "--onlyvisible", "--name",
                             f"^Vorlenta - {player.name}$"])
        ids = [i for i in found.stdout.split() if i != player.window]
        return ids[0] if ids else None
    box = wait_for("the message box", message_box, deadline)
    session.run(["xdotool", "windowactivate", "--sync", box])
    session.run(["xdotool", "key", "--clearmodifiers", "Return"], check=True)


def case_engine_stops(session):
    player = Player(session, "Holiday")
    player.wait_for_movie_colour(BACKGROUND, "the movie playing", START_DEADLINE)
    for web_process in web_processes_of(player.process.pid):
        # The player's own setting for its engine's processes, which take its environment.
        with open(f"/proc/{web_process}/environ", "rb") as environ:
            check(b"MALLOC_MMAP_THRESHOLD_=131072" in environ.read().split(b"\0"),
                  "the web process does not have the player's malloc threshold")
        os.kill(web_process, signal.SIGKILL)

    dismiss_message_box(session, player)
    status = player.wait_for_exit()
    check(status == 3, f"exit status {status}")
    check("web engine" in player.process.stderr.read(), "no word of the engine on stderr")
    check(not os.path.exists(session.temporary_movie("Holiday")),
           "the temporary movie is still there")


def case_web_content_sandboxed(session):
    # Seen from inside, the web process that runs the movie has the system's files but neither
    # the player file nor the player's own folder, nor anything else of the user's.
    player = Player(session, "Holiday")
    player.wait_for_movie_colour(BACKGROUND, "the movie playing", START_DEADLINE)
    web = web_processes_of(player.process.pid)
    check(web, "no web process found")
    user_files = [os.path.join(session.folder, "Holiday")] + private_folders(session)
    for web_process in web:
        view = f"/proc/{web_process}/root"
        check(os.path.exists(view + "/usr/lib"), f"cannot look at what {web_process} sees")
        seen = [path for path in user_files if os.path.exists(view + path)]
        check(not seen, f"the web process {web_process} sees {seen}")


class StartupTrace:
    """The steps of a player's start, as VORLENTA_STARTUP_TRACE has it write them on stderr, read
    as they come: `steps` holds the steps so far, `lines` the rest; `on_step(step)` runs as each
    comes."""

    def __init__(self, process, on_step):
        self.steps, self.lines = [], []

        def read():
            for line in process.stderr:
                step = re.match(r"startup_(\w+)_ms ", line)
                if step:
                    self.steps.append(step.group(1))
                    on_step(step.group(1))
                else:
                    self.lines.append(line)
        self.reader = threading.Thread(target=read, daemon=True)
        self.reader.start()


class StoppedWebProcesses:
    """Web processes of players that the test stops, as a stuck engine would be; killed however
    the test ends."""

    def __init__(self):
        self.stopped = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for pid in self.stopped:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        return False

    def stop_new(self, player_pid):
        """Stops those of the player not stopped yet; how many there were."""
        new = [pid for pid in web_processes_of(player_pid) if pid not in self.stopped]
        for pid in new:
            os.kill(pid, signal.SIGSTOP)
            self.stopped.append(pid)
        return len(new)


def processes_of_session(session_id):
    found = []
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat") as stat:
                if int(stat.read().rsplit(")", 1)[1].split()[3]) == session_id:
                    found.append(int(entry))
        except (OSError, IndexError, ValueError):
            continue
    return found


def case_engine_stalls_at_start(session):
    # The web process stopped as soon as it is there, before it has even opened the page: once no
    # step of the start has come for the stall's time, the player opens the page again in a new
    # web process, and the movie shows.
    with StoppedWebProcesses() as web:
        process = session.start(session.make_player("Holiday"))
        wait_for("the player's web process", lambda: web.stop_new(process.pid), START_DEADLINE,
                 interval=0.005)
        player = Player(session, "Holiday", process=process)
        player.wait_for_movie_colour(BACKGROUND, "the movie from a new web process",
                                     STALL_SECONDS + START_DEADLINE)
        check(len(web.stopped) == 1, f"{len(web.stopped)} web processes stopped, not one")
        process.send_signal(signal.SIGTERM)
        status = player.wait_for_exit()
        check(status == 0, f"exit status {status}")
        check(not private_folders(session), f"left behind: {private_folders(session)}")


def case_engine_stalls_twice(session):
    # Each web process stopped once the page has opened in it: the page opens again in a new web
    # process, which stalls too, and the player says so and ends, leaving nothing behind.
    session.env["VORLENTA_STARTUP_TRACE"] = "1"
    with StoppedWebProcesses() as web:
        process = session.start(session.make_player("Holiday"))
        trace = StartupTrace(process, lambda step: step == "page" and web.stop_new(process.pid))
        player = Player(session, "Holiday", process=process)
        dismiss_message_box(session, player, 2 * STALL_SECONDS + START_DEADLINE)
        status = player.wait_for_exit()
        check(status == 3, f"exit status {status}")
        trace.reader.join(STEP_DEADLINE)
        check(trace.steps.count("stalled") == 2 and trace.steps.count("page") == 2
              and "frame" not in trace.steps, f"the start's steps were {trace.steps}")
        check(len(web.stopped) == 2, f"{len(web.stopped)} web processes stopped, not two")
        check(any("did not show it" in line for line in trace.lines),
              f"no word of the stalled engine on stderr: {trace.lines}")
        check(not private_folders(session), f"left behind: {private_folders(session)}")
        wait_for("the player's processes to end",
                 lambda: not processes_of_session(process.pid), STEP_DEADLINE)


def case_movie_the_engine_cannot_play(session):
    # The trailer's length takes the movie to be the last bytes of the real one: the header reads
    # as an empty stage, and Ruffle finds no SWF in it. The page says so at once; the player tries
    # once more on a page opened afresh, then shows the damaged movie's message and ends, without
    # waiting for a stall.
    session.env["VORLENTA_STARTUP_TRACE"] = "1"
    good = session.make_player("Holiday")
    with open(good, "rb") as player_file:
        whole = player_file.read()
    for length in (5, 8, 136):
        name = f"Holiday{length}"
        player = os.path.join(session.folder, name)
        with open(player, "wb") as damaged:
            damaged.write(whole[:-8] + struct.pack("<I", length) + b"QZMK")
        os.chmod(player, 0o755)
        process = session.start(player)
        trace = StartupTrace(process, lambda step: None)
        window = Player(session, name, process=process)
        dismiss_message_box(session, window, START_DEADLINE)
        status = window.wait_for_exit()
        check(status == 3, f"N = {length}: exit status {status}")
        trace.reader.join(STEP_DEADLINE)
        check(trace.steps.count("failed") == 2 and trace.steps.count("page") == 2
              and "stalled" not in trace.steps,
              f"N = {length}: the start's steps were {trace.steps}")
        check(any("the movie is damaged: the engine cannot play it" in line
                  for line in trace.lines), f"N = {length}: no word of the movie: {trace.lines}")
        check(not private_folders(session), f"N = {length}: left behind: {private_folders(session)}")


def case_temporary_folder_others_may_rename_in(session):
    # TMPDIR is writable by everyone and not sticky, and there is no runtime folder: the player
    # passes it over for /tmp, plays, and leaves nothing in either.
    shared = os.path.join(session.folder, "shared")
    os.mkdir(shared)
    os.chmod(shared, 0o777)
    name = f"Fallback{os.getpid()}"
    env = dict(session.env, TMPDIR=shared)
    env.pop("XDG_RUNTIME_DIR")
    player = Player(session, name, env=env)
    player.wait_for_movie_colour(BACKGROUND, "the movie playing", START_DEADLINE)
    movies = glob.glob(f"/tmp/vorlenta-*/Nabrix_{name}.swf")
    check(len(movies) == 1, f"the movie is not in a folder of its own in /tmp: {movies}")
    check(not os.listdir(shared), f"made in the shared folder: {os.listdir(shared)}")
    player.process.send_signal(signal.SIGTERM)
    status = player.wait_for_exit()
    check(status == 0, f"exit status {status}")
    check(not os.path.exists(os.path.dirname(movies[0])), f"left behind: {movies[0]}")


def case_stub_without_movie(session):
    stub = os.path.join(session.folder, "Bare")
    shutil.copy(session.args.player, stub)
    process = session.start(stub)
    wait_for("the bare stub to end", lambda: process.poll() is not None, STEP_DEADLINE)
    check(process.returncode != 0, "a stub without a movie ended with status 0")
    windows = session.run(["xdotool", "search", "--name", "Vorlenta"]).stdout.split()
    check(not windows, "a window was made")
    check(not os.listdir(session.runtime), f"left behind: {os.listdir(session.runtime)}")
    check(process.stderr.read() == "", "the bare stub printed an error")


def case_two_players(session):
    first = Player(session, "Holiday")
    second = Player(session, "Outing", width_twips=8000, height_twips=6000)
    first.wait_for_movie_colour(BACKGROUND, "the first movie playing", START_DEADLINE)
    second.wait_for_movie_colour(BACKGROUND, "the second movie playing", START_DEADLINE)
    client = second.client()
    check((client.width, client.height) == (400, 335),
           f"the second window is {client.width}x{client.height}")


def case_no_display(session):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    player = session.make_player("Holiday")
    result = subprocess.run([player], env=env, capture_output=True, text=True,
                            timeout=STEP_DEADLINE)
    check(result.returncode != 0, "ran without a display")
    lines = result.stderr.strip().splitlines()
    check(len(lines) == 1 and "display" in lines[0], f"stderr was {result.stderr!r}")
    check(not os.listdir(session.runtime), f"left behind: {os.listdir(session.runtime)}")


def case_display_lost(session):
    """The X server going away still runs the shut-down clean-up."""
    player = Player(session, "Holiday")
    player.wait_for_movie_colour(BACKGROUND, "the movie playing", START_DEADLINE)
    session.x_server.lose_display()
    status = player.wait_for_exit()
    check(status == 1, f"exit status {status} when the display went away, expected 1")
    # The sound server's client keeps a folder of its own there, and WebKit's sandbox the record
    # of each web process it started, as a Flatpak application's are kept (.flatpak).
    left = [name for name in os.listdir(session.runtime) if name not in ("pulse", ".flatpak")]
    check(not left, f"left behind: {left}")
    check("display" in player.process.stderr.read(), "no word of the lost display on stderr")


def case_same_name_players(session):
    # Two player files named Sample in different folders, one showing its green card two seconds
    # after the yellow one: were the players to share a temporary movie, both would show it.
    movies = {}
    for folder, script_url in (("a", None), ("b", "javascript:void(0)")):
        os.mkdir(os.path.join(session.folder, folder))
        movie = os.path.join(session.folder, folder, "Sample.swf")
        subprocess.run([session.args.movie_maker, movie, "8000", "6000"] +
                       ([script_url] if script_url else []), check=True)
        player = os.path.join(session.folder, folder, "Sample")
        subprocess.run([session.args.pack, "build", "--stub", session.args.player, "--movie",
                        movie, "--output", player], check=True, capture_output=True)
        with open(movie, "rb") as content:
            movies[folder] = content.read()

    class SameNamePlayer(Player):
        def __init__(self, folder, left):
            self.session, self.name = session, f"Sample in {folder}"
            self.process = session.start(os.path.join(session.folder, folder, "Sample"))

            def own_window():
                found = session.run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                                     str(self.process.pid), "--name", "^Vorlenta - Sample$"])
                return found.stdout.split()[0] if found.stdout.split() else None
            self.window = wait_for(f"the window of {self.name}", own_window, START_DEADLINE)
            session.run(["xdotool", "windowmove", "--sync", self.window, str(left), "40"],
                        check=True)
            wait_for(f"{self.name} in place", lambda: abs(self.client().x - left) < 50)

    plain, scripted = SameNamePlayer("a", 20), SameNamePlayer("b", 700)

    def shows_own_movies(when):
        scripted.wait_for_movie_colour(GREEN_CARD, f"b's green card {when}", START_DEADLINE)
        check(close_to(plain.movie_colour(), BACKGROUND),
               f"a shows {plain.movie_colour()} {when}, not its own blue background")

    shows_own_movies("at start")
    folders = glob.glob(os.path.join(session.runtime, "vorlenta-*"))
    copies = []
    for folder in folders:
        check(os.listdir(folder) == ["Nabrix_Sample.swf"], f"{folder} holds {os.listdir(folder)}")
        with open(os.path.join(folder, "Nabrix_Sample.swf"), "rb") as copy:
            copies.append(copy.read())
    check(sorted(copies) == sorted(movies.values()),
           f"{len(folders)} private folders do not hold the two movies")

    for player in (plain, scripted):
        player.press("stop")
        player.wait_for_movie_colour(WHITE, f"the backdrop of {player.name} after Stop")
    for player in (plain, scripted):
        player.press("play")
    shows_own_movies("after Stop and Play")

    for player in (plain, scripted):
        player.process.send_signal(signal.SIGTERM)
        check(player.wait_for_exit() == 0, f"{player.name} ended with a failure")
    left = glob.glob(os.path.join(session.runtime, "vorlenta-*"))
    check(not left, f"left behind: {left}")


def case_scaled_screen(session):
    """At GDK_SCALE=2 the window is laid out in logical pixels at twice the size, the movie
    shows, and the bar's buttons are the 2x artwork pixel for pixel, not the 1x one enlarged."""
    check(session.args.artwork, "--artwork names no folder")
    faces = {"play": "play_disabled", "fullsize": "fullsize_up", "stop": "stop_up"}
    sharp = {b: read_bmp(pathlib.Path(session.args.artwork, f"{f}_2x.bmp"))
             for b, f in faces.items()}
    enlarged = {b: doubled(read_bmp(pathlib.Path(session.args.artwork, f"{f}.bmp")))
                for b, f in faces.items()}
    size = BUTTON_SIZE * 2

    session.env["GDK_SCALE"] = "2"
    player = Player(session, "Outing", width_twips=8000, height_twips=6000, scale=2)
    wait_for("a client area of 800x670 screen pixels for 400x335 logical ones",
             lambda: (player.client().width, player.client().height) == (800, 670))
    player.wait_for_movie_colour(BACKGROUND, "the movie playing over the whole stage",
                                 START_DEADLINE, points=[(0.02, 0.02), (0.5, 0.5), (0.98, 0.98)])
    # No button may show its Hot face.
    session.run(["xdotool", "mousemove", "--sync", "0", "0"], check=True)

    def differences(shot, button, expected):
        left, top = player.button_face(button)
        # Olive pixels are see-through: the bar shows there.
        return sum(1 for y in range(size) for x in range(size)
                   if expected[y][x] != OLIVE
                   and not close_to(shot.pixel(left + x, top + y), expected[y][x], 3))

    def drawn_from_2x():
        shot = session.screenshot()
        return all(differences(shot, b, sharp[b]) == 0 for b in faces) and shot
    shot = wait_for("the buttons drawn from the 2x artwork", drawn_from_2x)
    for button in faces:
        off = differences(shot, button, enlarged[button])
        check(off >= 20, f"{button}: the enlarged 1x face differs in only {off} pixels, so the "
                         "screen cannot tell the two apart")


# FSCommands of a movie made for a projector --------------------------------------------------

FULL_SCREEN = Geometry(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT)
# The movie maker's frames: the green card shows from frame 73 on, three seconds in.
GREEN_CARD_FRAME = 73


def private_folders(session):
    return glob.glob(os.path.join(session.runtime, "vorlenta-*"))


def player_lines(process):
    """What the player itself wrote on stderr, apart from the web engine's own notes."""
    return [line for line in process.stderr.read().splitlines()
            if line.startswith("vorlenta-player:")]


def case_movie_quits(session):
    player = Player(session, "Quitter", actions=["--fscommand", "30", "quit", ""])
    status = player.wait_for_exit(START_DEADLINE)
    check(status == 0, f"exit status {status} after the movie quit")
    check(not private_folders(session), f"left behind: {private_folders(session)}")
    lines = player_lines(player.process)
    check(not lines, f"the player wrote {lines}")


def wait_for_movie_full_screen(session, player):
    """Waits for the movie's own full screen: the whole screen, without the bar."""
    wait_for("full screen", lambda: player.client() == FULL_SCREEN, START_DEADLINE)
    wait_for("the bar to go", lambda: close_to(
        session.screenshot().pixel(SCREEN_WIDTH // 2, SCREEN_HEIGHT - 5), BACKGROUND))


def start_full_screen_movie(session, name, actions):
    """A movie that asks for full screen at its first frame; the window's placement before."""
    player = Player(session, name, actions=["--fscommand", "1", "fullscreen", "true"] + actions)
    # Read at once: the engine takes seconds to run the movie's first frame.
    before = player.client()
    frame_before = session.xwininfo(player.window, frame=True)[0]
    check(before != FULL_SCREEN, "the window was full screen before it could be measured")
    wait_for_movie_full_screen(session, player)
    return player, before, frame_before


def check_placement_back(session, player, before, frame_before, what):
    wait_for(f"the placement {before} to come back after {what}",
             lambda: player.client() == before)
    frame_after = session.xwininfo(player.window, frame=True)[0]
    check(frame_after == frame_before,
          f"the window's frame is {frame_after}, it was {frame_before}")
    # Past its first second the movie shows its background, and from its third the green card.
    wait_for("the movie still playing", lambda: any(
        close_to(player.movie_colour(), colour) for colour in (BACKGROUND, GREEN_CARD)))


def case_movie_full_screen(session):
    player, before, frame_before = start_full_screen_movie(session, "Kiosk", [])
    session.key(SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2, "Escape")
    check_placement_back(session, player, before, frame_before, "Escape")


def case_movie_traps_escape(session):
    player, before, frame_before = start_full_screen_movie(
        session, "Kiosk", ["--fscommand", "1", "trapallkeys", "true"])
    session.key(SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2, "Escape")
    check(not holds_within(lambda: player.client() != FULL_SCREEN, 3.0),
          "Escape left full screen although the movie keeps the keys")
    session.click(SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2, repeat=2)
    check_placement_back(session, player, before, frame_before, "a double-click")


def case_movie_exec_starts_nothing(session):
    # Each planted program would leave a mark; the movie names them both ways and, on a line of
    # its own, a forged line of the player's.
    mark = os.path.join(session.folder, "marked")
    program = os.path.join(session.folder, "mark.sh")
    with open(program, "w") as script:
        script.write(f"#!/bin/sh\ntouch '{mark}'\n")
    os.chmod(program, 0o755)
    player = Player(session, "Launcher", actions=[
        "--fscommand", "1", "exec", program,
        "--fscommand", "2", "exec", "mark.sh\nvorlenta-player: forged",
        "--fscommand", "30", "quit", ""])
    status = player.wait_for_exit(START_DEADLINE)
    check(status == 0, f"exit status {status}")
    lines = player_lines(player.process)
    check(len(lines) == 2 and program in lines[0] and "mark.sh\\x0A" in lines[1]
          and all("exec" in line for line in lines),
          f"the player wrote {lines}, not one line for each refused exec")
    check(not holds_within(lambda: os.path.exists(mark), 2.0), "a planted program ran")
    check(not private_folders(session), f"left behind: {private_folders(session)}")


def green_extent(session, player):
    """How wide and high the green card shows through the middle of the movie area."""
    shot = session.screenshot()
    c = player.client()
    mid_x, mid_y = c.x + c.width // 2, c.y + (c.height - BAR_HEIGHT) // 2
    width = sum(close_to(shot.pixel(x, mid_y), GREEN_CARD) for x in range(c.x, c.x + c.width))
    height = sum(close_to(shot.pixel(mid_x, y), GREEN_CARD)
                 for y in range(c.y, c.y + c.height - BAR_HEIGHT))
    return width, height


def case_movie_unscaled(session):
    # A 200 x 150 stage in a 640 x 480 movie area: scaled to fit, then at 100 % in the middle over
    # its own background while it keeps playing, then scaled again.
    unscaled_at = GREEN_CARD_FRAME + 2 * 24
    player = Player(session, "Small", width_twips=4000, height_twips=3000, actions=[
        "--fscommand", str(unscaled_at), "allowscale", "false",
        "--fscommand", str(unscaled_at + 4 * 24), "allowscale", "TRUE"])
    session.run(["xdotool", "windowsize", "--sync", player.window, "640", "515"], check=True)
    wait_for("the resized window",
             lambda: (player.client().width, player.client().height) == (640, 515))

    def about(size, wanted):
        return all(abs(a - b) <= 2 for a, b in zip(size, wanted))
    wait_for("the green card scaled to the movie area",
             lambda: about(green_extent(session, player), (640, 480)), START_DEADLINE)
    wait_for("the green card at 100 %", lambda: about(green_extent(session, player), (200, 150)))
    c = player.client()
    check(close_to(player.movie_colour(0.5, 0.1), BACKGROUND),
          f"{player.movie_colour(0.5, 0.1)} above the stage, not the movie's background")
    check(close_to(player.movie_colour(0.5, 0.5), GREEN_CARD), "the movie restarted")
    wait_for("the green card scaled again", lambda: about(green_extent(session, player), (640, 480)))
    check((c.width, c.height) == (640, 515), f"the window changed to {c}")


def context_menu_shows(session, player):
    """Right-clicks the movie and tells whether a menu covers the point below the pointer."""
    x, y = player.movie_point(0.3, 0.3)
    session.run(["xdotool", "mousemove", "--sync", str(x), str(y)], check=True)
    session.run(["xdotool", "click", "3"], check=True)
    shows = holds_within(
        lambda: not close_to(session.screenshot().pixel(x + 30, y + 10), GREEN_CARD), 3.0)
    session.run(["xdotool", "key", "Escape"], check=True)
    session.click(*player.movie_point(0.8, 0.8))
    return shows


def case_movie_hides_its_menu(session):
    plain = Player(session, "Menu", actions=["--fscommand", "1", "showmenu", "true"])
    plain.wait_for_movie_colour(GREEN_CARD, "the movie's green card", START_DEADLINE)
    check(context_menu_shows(session, plain), "no context menu on a right-click")
    plain.process.send_signal(signal.SIGTERM)
    check(plain.wait_for_exit() == 0, "the first player ended with a failure")

    kiosk = Player(session, "Kiosk", actions=["--fscommand", "1", "showmenu", "false"])
    kiosk.wait_for_movie_colour(GREEN_CARD, "the movie's green card", START_DEADLINE)
    check(not context_menu_shows(session, kiosk), "a context menu although the movie hid it")


def case_movie_cannot_script_the_page_by_external_interface(session):
    # Were any of them run, the page would lose the movie and show the backdrop. The callbacks
    # take names of the player element's own methods, which the page must not call afterwards.
    calls = [("vorlenta.clear", ""), ("document.body.remove", ""),
             ("eval", "document.body.style.visibility='hidden'"),
             ("function () { document.body.remove(); }", "")]
    actions = []
    for name in ("remove", "focus", "ruffle", "classList", "style"):
        actions += ["--callback", "2", name]
    for function, argument in calls:
        actions += ["--call", "30", function, argument]
    player = Player(session, "Holiday", actions=actions)
    player.wait_for_movie_colour(GREEN_CARD, "the movie going on past its calls", START_DEADLINE,
                                 points=[(0.1, 0.1), (0.5, 0.5), (0.9, 0.9)])
    player.press("stop")
    player.wait_for_movie_colour(WHITE, "the white backdrop after Stop",
                                 points=[(0.05, 0.05), (0.5, 0.5), (0.95, 0.95)])
    player.press("play")
    # The blue of its second and third seconds shows the movie started again, not the old one
    # shown again; it lasts longer than the yellow card for a busy machine to see it.
    player.wait_for_movie_colour(BACKGROUND, "the movie from its start again after Play")
    player.wait_for_movie_colour(GREEN_CARD, "the movie going on again")


# Fidelity of Ruffle's renderers -------------------------------------------------------------

# VORLENTA_RENDERER's values; Ruffle's own pick in WebKitGTK, which has no WebGPU, is the first.
RENDERERS = ["wgpu-webgl", "webgl", "canvas"]
SHIPPED = "shipped"  # the player as it ships, without VORLENTA_RENDERER
# A pixel clear of every edge is off when one of its channels is further than this from the
# picture: gradients, translucency and blurs may round differently by a few steps, a wrong colour
# is off by far more.
OFF_BY = 24
# What a scene may come to, over the pixels clear of edges, and still count as drawn. Measured on
# Mesa's software renderer: no pixel off, and a mean difference of at most 0.36 (wgpu-webgl's
# gradients); a wrong colour, matrix, mask, filter or blend puts whole areas off.
MOST_OFF = 0.01
MOST_MEAN = 2.0
# However loaded the machine, a start ends: at worst the player's stall watch starts the page
# afresh after STALL_SECONDS without a step, once, before it gives up.
FIRST_FRAME_DEADLINE = 2 * STALL_SECONDS + 3 * START_DEADLINE
# Faults of Ruffle's that the test knows and reports rather than fails on, by renderer and scene.
# The shipped renderer may have none where another renderer draws the scene.
# Measured with Ruffle 0.6.0.
FILTER_SCENES = ["colormatrix", "blur", "dropshadow", "cachedglow"]
KNOWN_FAULTS = {
    ("canvas", "bitmap"): "Ruffle's canvas renderer takes the bitmap's premultiplied colours for "
                          "straight ones, so its translucent pixels come out too dark",
    **{(renderer, scene): f"Ruffle's {renderer} renderer draws no filters: the box shows as if "
                          "it had none"
       for renderer in ("webgl", "canvas") for scene in FILTER_SCENES},
    **{("webgl", scene): f"Ruffle's webgl renderer draws the {scene} blend mode as a normal one"
       for scene in ("multiply", "screen", "darken", "difference", "alpha", "erase")},
    **{("canvas", scene): f"Ruffle's canvas renderer draws the {scene} box in its layer as a "
                          "normal one"
       for scene in ("alpha", "erase")},
}


# Renderers with which the web engine is known to stop while it shows the still movie: the
# renderer's scenes are then reported, not failed on. The shipped renderer may not be one.
KNOWN_STOPS = {
    "webgl": "with Ruffle's webgl renderer, WebKit's compositor thread crashes in Mesa's software "
             "rasteriser (swrast_dri.so) a few seconds into the still movie",
}


def read_pnm(path):
    """A binary PPM or PGM: width, height and the samples, 3 or 1 a pixel."""
    with open(path, "rb") as image:
        data = image.read()
    header = re.match(rb"P([56])\s+(\d+)\s+(\d+)\s+255\s", data)
    check(header, f"{path} is not an 8-bit PPM or PGM")
    return int(header.group(2)), int(header.group(3)), data[header.end():]


def fidelity(shot, left, top, picture, edges, scene):
    """The share of the scene's pixels clear of edges that are off, their mean difference per
    channel, and the mean difference of all its pixels, edges included, which tells of the
    anti-aliasing."""
    width = picture[0]
    name, x0, y0, w, h = scene
    off = counted = total = total_with_edges = 0
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            shown = shot.pixel(left + x, top + y)
            wanted = picture[2][(y * width + x) * 3:(y * width + x) * 3 + 3]
            differences = [abs(a - b) for a, b in zip(shown, wanted)]
            total_with_edges += sum(differences)
            if edges[2][y * width + x]:
                continue
            counted += 1
            off += max(differences) > OFF_BY
            total += sum(differences)
    return off / counted, total / (3 * counted), total_with_edges / (3 * w * h)


def keep_movie_area(shot, client, size, name):
    """Kept in the working folder (the build's, under CTest), to be looked at when a test fails."""
    width, height = size
    with open(name, "wb") as kept:
        rows = b"".join(bytes(shot.pixel(client.x + x, client.y + y)) for y in range(height)
                        for x in range(width))
        kept.write(b"P6\n%d %d\n255\n" % (width, height) + rows)


def draw_still_movie(session, player_file, renderer, size, background):
    """What the still movie shows once it has settled, started with `renderer`, and the client
    area; or None and the player's message, when the player says its engine failed."""
    env = dict(session.env, VORLENTA_STARTUP_TRACE="1")
    env.pop("VORLENTA_RENDERER", None)
    if renderer != SHIPPED:
        env["VORLENTA_RENDERER"] = renderer
    process = session.start(player_file, env)
    # Read as it comes, which also keeps the player from ever blocking on a full pipe.
    trace = StartupTrace(process, lambda step: None)
    player = Player(session, "Still", process=process)
    c = player.client()
    width, height = size
    check((c.width, c.height) == (width, height + BAR_HEIGHT),
          f"the client area is {c.width}x{c.height}, not the stage's {width}x{height} "
          "above the bar")

    def engine_failure():
        return next((line.strip() for line in trace.lines
                     if line.startswith("vorlenta-player: ")), None)

    # A slow start is no wrong picture: the first frame may take as long as the player itself
    # lets a start take, and only then does the picture count.
    wait_for(f"the first frame of the still movie with {renderer}",
             lambda: "frame" in trace.steps or engine_failure() or process.poll() is not None,
             FIRST_FRAME_DEADLINE)
    check(process.poll() is None,
          f"the player with {renderer} ended before its first frame: {''.join(trace.lines)}")

    # A still movie: drawn once its corners show the background and two screenshots agree.
    previous = [None]
    corners = [None]
    last = [None]

    def settled():
        if engine_failure():
            return True
        shot = last[0] = session.screenshot()
        area = [shot.pixel(c.x + x, c.y + y) for y in range(0, height, 7)
                for x in range(0, width, 7)]
        corners[0] = [shot.pixel(c.x + x, c.y + y) for x, y in ((1, 1), (width - 2, height - 2))]
        drawn = (all(close_to(corner, background, 4) for corner in corners[0])
                 and area == previous[0])
        previous[0] = area
        return drawn and shot
    try:
        shot = wait_for(f"the still movie drawn with {renderer} to settle", settled,
                        START_DEADLINE, 0.3)
    except Failure as failure:
        keep_movie_area(last[0], c, size, f"renderer-fidelity-{renderer}-unsettled.ppm")
        raise Failure(f"{failure}; its corners showed {corners[0]}") from None
    process.send_signal(signal.SIGTERM)
    status = player.wait_for_exit()
    if engine_failure():
        return None, engine_failure()
    check(status == 0, f"the player with {renderer} ended with status {status}")
    return shot, c


def case_renderer_fidelity(session):
    """The still movie's scenes drawn by each of Ruffle's renderers and by the player as it ships,
    each against the picture worked out from the movie's numbers. Every renderer must draw each
    scene, bar its known faults, and the shipped one every scene any renderer draws."""
    movie = os.path.join(session.folder, "Still.swf")
    picture_file = os.path.join(session.folder, "still.ppm")
    edges_file = os.path.join(session.folder, "still-edges.pgm")
    listing = subprocess.run([session.args.still_movie_maker, movie, picture_file, edges_file],
                             check=True, capture_output=True, text=True).stdout
    scenes = [(name, int(x), int(y), int(w), int(h)) for name, x, y, w, h in
              (line.split()[1:] for line in listing.splitlines() if line.startswith("scene "))]
    picture, edges = read_pnm(picture_file), read_pnm(edges_file)
    width, height = picture[0], picture[1]
    player_file = os.path.join(session.folder, "Still")
    subprocess.run([session.args.pack, "build", "--stub", session.args.player, "--movie", movie,
                    "--output", player_file], check=True, capture_output=True)
    # Away from where the window opens: without a GPU, Ruffle covers the movie with a notice
    # about hardware acceleration once the pointer passes over it.
    session.run(["xdotool", "mousemove", "--sync", str(SCREEN_WIDTH - 1),
                 str(SCREEN_HEIGHT - 1)], check=True)

    drawn = {}
    stopped = {}
    for renderer in RENDERERS + [SHIPPED]:
        shot, c = draw_still_movie(session, player_file, renderer, (width, height),
                                   tuple(picture[2][:3]))
        if shot is None:
            stopped[renderer] = c
            print(f"fidelity: the web engine stopped with {renderer}: {c}", flush=True)
            continue
        keep_movie_area(shot, c, (width, height), f"renderer-fidelity-{renderer}.ppm")
        for scene in scenes:
            off, mean, mean_with_edges = fidelity(shot, c.x, c.y, picture, edges, scene)
            drawn[renderer, scene[0]] = off <= MOST_OFF and mean <= MOST_MEAN
            print(f"fidelity {scene[0]:11} {renderer:10} off {off * 100:6.2f} % "
                  f"mean {mean:5.2f}  (edges included: {mean_with_edges:5.2f})", flush=True)

    columns = RENDERERS + [SHIPPED]
    print(f"{'scene':11} " + " ".join(f"{name:10}" for name in columns))
    for name, *_ in scenes:
        print(f"{name:11} " + " ".join(
            f"{'stopped' if r in stopped else 'drawn' if drawn[r, name] else 'WRONG':10}"
            for r in columns))
    faults = []
    for renderer, message in stopped.items():
        if renderer in KNOWN_STOPS:
            print(f"known fault of {renderer}: {KNOWN_STOPS[renderer]}")
        else:
            faults.append(f"the web engine stopped with {renderer}: {message}")
    drawn.update({(renderer, name): False for renderer in stopped for name, *_ in scenes})
    for name, *_ in scenes:
        by_any = any(drawn[r, name] for r in RENDERERS)
        if not by_any:
            faults.append(f"no renderer draws the {name} scene as its picture has it")
        elif not drawn[SHIPPED, name]:
            faults.append(f"the player as shipped draws the {name} scene wrongly, which "
                          f"{', '.join(r for r in RENDERERS if drawn[r, name])} draws right")
        for renderer in RENDERERS:
            if renderer in stopped:
                continue
            if (renderer, name) in KNOWN_FAULTS:
                print(f"known fault of {renderer} in the {name} scene"
                      f"{', no longer seen' if drawn[renderer, name] else ''}: "
                      f"{KNOWN_FAULTS[renderer, name]}")
            elif not drawn[renderer, name]:
                faults.append(f"{renderer} draws the {name} scene wrongly")
    check(not faults, "; ".join(faults) + f" (over {MOST_OFF * 100:.2f} % of the pixels off or "
          f"a mean difference over {MOST_MEAN}; see the lines above)")


CASES = {name[len("case_"):]: function for name, function in globals().items()
         if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--player", required=True)
    parser.add_argument("--pack", required=True)
    parser.add_argument("--movie-maker", required=True)
    parser.add_argument("--still-movie-maker", help="still_movie, for renderer_fidelity")
    parser.add_argument("--artwork", help="the folder of the generated artwork")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()

    def run_once():
        with Session(args) as session:
            CASES[args.case](session)
        print(f"passed: {args.case}")
        return 0
    return run_twice_at_most(run_once)


if __name__ == "__main__":
    sys.exit(main())
