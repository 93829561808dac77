#!/usr/bin/env python3
"""vorlenta-pack.exe under wine64, as a maker on Windows meets it.

From the command line it writes the same bytes as the Linux tool given the same stub, for every
stub it carries, for --target all and for an old projector, and `info`, `licenses` and a usage
error print the same bytes. Dropped on (started with a file and no console), it writes the
32-bit player file beside the movie (or projector, or Ruffle bundle) and says so in one message
box, or says why it could not. A
player file it made plays under Wine with the stand-in WebView2 runtime.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from e2e_harness import Failure, check, run_twice_at_most, wait_for  # noqa: E402
from e2e_player import GREEN, Session, WebView2Player, windows_path  # noqa: E402

TARGETS = ("linux", "windows", "windows-x64")
MAGIC = bytes.fromhex("563412fa")  # a Flash Player projector's footer, before the movie's length


def read(path):
    with open(path, "rb") as file:
        return file.read()


class PackToolScenarios:
    def __init__(self, session, arguments, work):
        self.session = session
        self.tool = arguments.tool
        self.linux_tool = os.path.join(arguments.host_build, "vorlenta-pack")
        self.sample = os.path.join(arguments.host_build, "sample.swf")
        self.stubs = dict(zip(TARGETS, (arguments.linux_stub, arguments.windows_stub,
                                        arguments.windows_x64_stub)))
        self.runtime = (arguments.fake_webview2, arguments.fake_webview2_browser)
        self.screenshot = arguments.screenshot
        self.work = work

    def file(self, name):
        return os.path.join(self.work, name)

    def exe(self, *arguments, status=0):
        """Runs vorlenta-pack.exe as a console runs it, and returns its output and errors as it
        wrote them."""
        # Through files, not pipes: the Wine processes it starts keep them open until the end.
        with tempfile.TemporaryFile() as output, tempfile.TemporaryFile() as errors:
            try:
                code = subprocess.run([self.session.loader, self.tool, *arguments],
                                      env=self.session.env, stdout=output, stderr=errors,
                                      timeout=120).returncode
            except subprocess.TimeoutExpired:
                raise Failure(f"vorlenta-pack.exe {' '.join(arguments)} did not finish in 120 s") \
                    from None
            output.seek(0)
            errors.seek(0)
            written = output.read().decode(), errors.read().decode()
        check(code == status, f"vorlenta-pack.exe {' '.join(arguments)} ended with status {code}, "
                              f"not {status}: {written[1][-500:]}")
        return written

    def linux(self, *arguments, status=0):
        result = subprocess.run([self.linux_tool, *arguments], capture_output=True)
        check(result.returncode == status,
              f"vorlenta-pack {' '.join(arguments)} ended with status {result.returncode}")
        return result.stdout.decode(), result.stderr.decode()

    def same_output_as_the_linux_tool(self):
        for target in TARGETS:
            made = self.file(f"exe-{target}")
            self.exe("build", "--target", target, "--movie", windows_path(self.sample),
                     "-o", windows_path(made))
            expected = self.file(f"linux-{target}")
            self.linux("build", "--stub", self.stubs[target], "--movie", self.sample, "-o",
                       expected)
            check(read(made) == read(expected),
                  f"--target {target}: not the Linux tool's player file for the same stub")
            stubbed = self.file(f"exe-stub-{target}")
            self.exe("build", "--stub", windows_path(self.stubs[target]), "--movie",
                     windows_path(self.sample), "--output", windows_path(stubbed))
            check(read(stubbed) == read(expected), f"--stub for {target}: another player file")
            for shown in (self.sample, expected):
                output = self.exe("info", windows_path(shown))[0]
                check(output == self.linux("info", shown)[0],
                      f"info {os.path.basename(shown)} differs: {output!r}")
        check(self.exe("licenses")[0] == self.linux("licenses")[0], "licenses differs")
        check(self.exe("--version")[0] == self.linux("--version")[0], "--version differs")
        # Without a console, a first argument that is no command is a dropped file.
        for wrong in (["info"], ["--colour"], ["build", "--stub"]):
            errors = self.exe(*wrong, status=2)[1]
            check(errors == self.linux(*wrong, status=2)[1],
                  f"the usage error of {wrong} differs: {errors!r}")

    def every_target_and_a_projector(self):
        self.exe("build", "--target", "all", "--movie", windows_path(self.sample), "-o",
                 windows_path(self.file("All.exe")))
        for target, name in zip(TARGETS, ("All", "All.exe", "All-x64.exe")):
            check(read(self.file(name)) == read(self.file(f"linux-{target}")),
                  f"--target all: {name} is not the {target} player file")
        movie = read(self.sample)
        projector = self.file("Game.exe")
        with open(projector, "wb") as file:
            file.write(b"MZ\x90\x00 an old projector's program" + movie + MAGIC +
                       len(movie).to_bytes(4, "little"))
        # Named as the sample is, since a Windows player file is titled after its movie's file.
        self.exe("build", "--target", "windows", "--movie", windows_path(projector), "--title",
                 "sample", "-o", windows_path(self.file("Unprojected.exe")))
        check(read(self.file("Unprojected.exe")) == read(self.file("linux-windows")),
              "the projector's movie was not packed as the movie itself is")
        errors = self.exe("build", "--stub", windows_path(self.tool), "--movie",
                          windows_path(self.sample), "-o", windows_path(self.file("Self.exe")),
                          status=2)[1]
        check("is not a Vorlenta player stub" in errors,
              f"vorlenta-pack.exe itself was taken for a stub: {errors!r}")

    def drop(self, dropped, name):
        """Starts vorlenta-pack.exe with `dropped` and no console, as Explorer does, and returns its
        message box's text and its exit status once the box is closed."""
        messages = os.path.join(self.session.root, f"{name}.messages")
        env = dict(self.session.env, WINEDEBUG="-all,+msgbox")
        with open(messages, "wb") as trace:
            process = subprocess.Popen([self.session.loader, self.tool, windows_path(dropped)],
                                       env=env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=trace)
        try:
            box = wait_for("the message box", lambda: self.session.windows_named("vorlenta-pack"),
                           timeout=120)[0]
            text = wait_for("the message box's text", lambda: self.box_text(messages))
            if self.screenshot and name == "movie":
                self.take_screenshot(box)
            self.session.key(box, "Return")
            return text, process.wait(timeout=30)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()

    @staticmethod
    def box_text(messages):
        with open(messages, encoding="utf-8", errors="replace") as trace:
            for line in trace:
                start = line.find('MSGBOX_OnInit L"')
                if start >= 0:
                    return line[start + len('MSGBOX_OnInit L"'):].rstrip().removesuffix('"')
        return None

    def take_screenshot(self, box):
        # The box's client area, with the frame and title the window manager draws around it.
        left, top, width, height = self.session.geometry(box)
        frame, title = 6, 28
        subprocess.run(["import", "-window", "root", "-crop",
                        f"{width + 2 * frame}x{height + title + frame}+{left - frame}+"
                        f"{top - title}", "+repage", self.screenshot],
                       env=self.session.env, check=True)
        print(f"     the message box saved as {self.screenshot}")

    def dropped_movie(self):
        dropped = self.file("Dropped Movie.swf")
        shutil.copyfile(self.sample, dropped)
        text, status = self.drop(dropped, "movie")
        made = self.file("Dropped Movie.exe")
        check(status == 0, f"the drop ended with status {status}: {text}")
        wanted = (f"Made {windows_path(made)}, the Windows player file (32-bit) of "
                  "Dropped Movie.swf.")
        check(text == wanted.replace("\\", "\\\\"), f"the message box says {text!r}")
        # Titled after the dropped file, as the Linux tool titles it.
        self.linux("build", "--stub", self.stubs["windows"], "--movie", dropped, "-o",
                   self.file("linux-dropped"))
        check(read(made) == read(self.file("linux-dropped")),
              "the dropped movie's player file is not the 32-bit one")

        projector = self.file("Game.exe")
        text, status = self.drop(projector, "projector")
        self.linux("build", "--stub", self.stubs["windows"], "--movie", projector, "-o",
                   self.file("linux-game"))
        check(status == 0 and read(self.file("Game-player.exe")) == read(self.file("linux-game")),
              f"the dropped projector did not give Game-player.exe: {text}")

        # A Ruffle bundle folder: its player file carries the bundle, as the Linux tool packs it.
        bundle = self.file("Castle 1.2")
        os.makedirs(os.path.join(bundle, "content"))
        with open(os.path.join(bundle, "ruffle-bundle.toml"), "w", encoding="utf-8") as toml:
            toml.write('[bundle]\nname = "Castle"\nurl = "file:///main.swf"\n')
        shutil.copyfile(self.sample, os.path.join(bundle, "content", "main.swf"))
        text, status = self.drop(bundle, "bundle")
        self.linux("build", "--stub", self.stubs["windows"], "--bundle", bundle, "-o",
                   self.file("linux-castle"))
        check(status == 0 and read(self.file("Castle 1.2.exe")) == read(self.file("linux-castle")),
              f"the dropped bundle did not give the Linux tool's Castle 1.2.exe: {text}")

        notes = self.file("notes.txt")
        with open(notes, "w", encoding="utf-8") as file:
            file.write("not a movie\n")
        text, status = self.drop(notes, "notes")
        check(status == 2, f"a dropped text file ended with status {status}")
        check(text.endswith("notes.txt is not an SWF movie (its signature is not FWS, CWS or "
                            "ZWS), nor a Flash projector or a Vorlenta player file carrying one"),
              f"the message box says {text!r}")
        check(not os.path.exists(self.file("notes.exe")), "a player file was made of notes.txt")

        # A program of the same name that is not a player file stays as it was.
        with open(self.file("Kept.exe"), "wb") as file:
            file.write(b"MZ someone's own program")
        shutil.copyfile(self.sample, self.file("Kept.swf"))
        text, status = self.drop(self.file("Kept.swf"), "kept")
        check(status == 2 and "already exists and is not a player file" in text,
              f"Kept.exe was not kept: {status} {text!r}")
        check(read(self.file("Kept.exe")) == b"MZ someone's own program", "Kept.exe was replaced")

    def packed_file_plays(self):
        """The 64-bit player file that vorlenta-pack.exe made, with the stand-in runtime."""
        self.session.install_webview2(*self.runtime)
        program = self.file("Sample.exe")
        shutil.copyfile(self.file("exe-windows-x64"), program)
        player = WebView2Player(self.session, program, "sample")
        window = wait_for("the window Vorlenta - Sample",
                          lambda: self.session.windows_named("Vorlenta - Sample"), timeout=60)[0]
        player.wait_log("the movie the page was served",
                        lambda log: "movie matches Nabrix_Sample.swf" in log)
        left, top, width, height = self.session.geometry(window)
        wait_for("the view to show the movie", lambda: self.session.screenshot().pixel(
            left + width // 2, top + (height - 35) // 2) == GREEN, timeout=60)
        self.session.key(window, "alt+F4")
        check(player.wait_exit() == 0, "closing the window did not end the player cleanly")


def run_scenarios(arguments):
    started = time.monotonic()
    session = Session("64")
    try:
        work = os.path.join(session.root, "files")
        os.mkdir(work)
        scenarios = PackToolScenarios(session, arguments, work)
        steps = [
            ("build, info and licenses as the Linux tool", scenarios.same_output_as_the_linux_tool),
            ("--target all, an old projector, itself as a stub",
             scenarios.every_target_and_a_projector),
            ("dropped files", scenarios.dropped_movie),
            ("a player file it made plays", scenarios.packed_file_plays),
        ]
        for name, step in steps:
            step_started = time.monotonic()
            step()
            print(f"ok   {name} ({time.monotonic() - step_started:.1f} s)", flush=True)
    except Failure:
        shot = os.path.abspath("e2e-failure-pack-tool.png")
        subprocess.run(["import", "-window", "root", shot], env=session.env, check=False)
        print(f"     screen saved as {shot}", file=sys.stderr)
        raise
    finally:
        session.close()
    print(f"all scenarios passed on vorlenta-pack.exe in {time.monotonic() - started:.1f} s")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tool", required=True, help="vorlenta-pack.exe")
    parser.add_argument("--linux-stub", required=True)
    parser.add_argument("--windows-stub", required=True)
    parser.add_argument("--windows-x64-stub", required=True)
    parser.add_argument("--fake-webview2", required=True)
    parser.add_argument("--fake-webview2-browser", required=True)
    parser.add_argument("--host-build", required=True, help="the native build with vorlenta-pack")
    parser.add_argument("--screenshot", help="where to save the message box of a dropped movie")
    arguments = parser.parse_args()
    needed = {
        os.path.join(arguments.host_build, "vorlenta-pack"): "linux",
        os.path.join(arguments.host_build, "sample.swf"): "linux",
        arguments.linux_stub: "linux",
        arguments.windows_stub: "win32",
    }
    for path, preset in needed.items():
        if not os.path.exists(path):
            print(f"{path} is missing: build the preset {preset} first, then this one again",
                  file=sys.stderr)
            return 1
    return run_twice_at_most(lambda: run_scenarios(arguments))


if __name__ == "__main__":
    sys.exit(main())
