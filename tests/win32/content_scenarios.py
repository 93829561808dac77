"""A movie of several files on the Windows player under Wine: the multi-file game (written by
multi_file_movie) packed as a bundle, and as a bare movie with --files-beside, with and without.

With the stand-in WebView2 runtime, the page asks for what the game would read, by the addresses
Ruffle makes of its relative URLs, and for addresses that try to lead out of the content; every
file comes back byte for byte and nothing outside the content does. With the stand-in Flash
control, which reads files itself, the player gives it Base: the bundle's files written out beside
its temporary movie, or the player file's folder; and the maker's FlashVars and settings."""

import glob
import os
import re
import shutil
import subprocess

from e2e_harness import check, wait_for, windows_path

PAGE_ORIGIN = "https://vorlenta.invalid"
# Beside the game's folder: what no address of the game may reach.
SECRET = b"the user's secret"
# Addresses that try to leave the content, each refused whatever it names.
LEADING_OUT = ["content/%2e%2e/index.html", "content/%2E%2E/%2E%2E/secret.txt",
               "content/levels%2f..%2f..%2fsecret.txt", "content/levels%5c..%5c..%5csecret.txt",
               "content/..%5csecret.txt", "content/C:%5cwindows%5cwin.ini",
               "content/data.txt%00.swf", "content/data.txt%3a%3a$DATA", "content/data.txt.",
               "content/data.txt%20", "content/CON", "content/nul.txt", "content/levels",
               "content/ruffle-bundle.toml"]


class Game:
    """The game's files, written by the game maker into a folder of their own in `work`."""

    def __init__(self, game_maker, work, name):
        self.folder = os.path.join(work, name)
        subprocess.run([game_maker, self.folder], check=True)
        with open(os.path.join(work, "secret.txt"), "wb") as secret:
            secret.write(SECRET)
        self.files = {}
        for path in glob.glob(os.path.join(self.folder, "**"), recursive=True):
            if os.path.isfile(path):
                with open(path, "rb") as file:
                    self.files[os.path.relpath(path, self.folder).replace(os.sep, "/")] = \
                        file.read()


def pack(scenarios, output, *options):
    subprocess.run([scenarios.pack_tool, "build", "--stub", scenarios.stub, *options,
                    "--output", output], check=True, stdout=subprocess.DEVNULL)
    return output


def bundled_game(scenarios, game_maker, name):
    """The game as a bundle with a FlashVars value and settings, packed into a player file that
    stands in a folder of its own, away from the game's files."""
    bundle = os.path.join(scenarios.work, f"{name}.ruf")
    game = Game(game_maker, bundle, "content")
    with open(os.path.join(bundle, "ruffle-bundle.toml"), "w") as description:
        description.write('[bundle]\nname = "Game"\nurl = "file:///main.swf"\n\n'
                          '[player]\nquality = "low"\nalign = "tl"\n\n'
                          '[player.parameters]\nlevel = "7"\n')
    elsewhere = os.path.join(scenarios.work, f"{name}-elsewhere")
    os.mkdir(elsewhere)
    program = pack(scenarios, os.path.join(elsewhere, f"{name}.exe"), "--bundle", bundle)
    shutil.rmtree(bundle)
    return game, program


def close(scenarios, player, name):
    window = wait_for(f"the window Vorlenta - {name}",
                      lambda: scenarios.session.windows_named(f"Vorlenta - {name}"))[0]
    scenarios.session.key(window, "alt+F4")
    check(player.wait_exit() == 0, "closing the window did not end the player cleanly")
    check(not scenarios.session.private_folders(),
          f"left behind: {scenarios.session.private_folders()}")


def page_reads(scenarios, player_class, program, name, paths):
    """Plays `program` with the page asking for `paths` below its origin once the movie loads;
    the answers' statuses by path and their bodies, byte for byte."""
    bodies = os.path.join(scenarios.work, f"{name}-bodies")
    os.mkdir(bodies)
    reads = [f"GET {PAGE_ORIGIN}/{path}" for path in paths]
    player = player_class(scenarios.session, program, f"webview2-{name}",
                          webview2_fetch="|".join(reads),
                          extra_env={"FAKE_WEBVIEW2_BODIES": windows_path(bodies)})
    log = player.wait_log("the game's reads answered", lambda log: any(
        line.startswith(f"body of {reads[-1]}:") for line in log))
    statuses = {}
    for line in log:
        found = re.match(rf"fetch {re.escape(PAGE_ORIGIN)}/(\S+) -> (\d+) ", line)
        if found:
            statuses[found.group(1)] = int(found.group(2))
    answers = {}
    for index, path in enumerate(paths):
        with open(os.path.join(bodies, f"{index}.body"), "rb") as body:
            answers[path] = (statuses.get(path), body.read())
    return player, log, answers


def check_served(game, answers):
    for path, content in game.files.items():
        status, body = answers[f"content/{path}"]
        check(status == 200 and body == content,
              f"content/{path} came back {status} with {len(body)} bytes, not its "
              f"{len(content)} bytes")


def check_nothing_outside(answers, paths):
    for path in paths:
        status, body = answers[path]
        check(status == 404, f"{path} was answered {status}, not refused")
        check(SECRET not in body and b"<html" not in body.lower(),
              f"{path} was answered with a file outside the content")


def webview2_content(scenarios, player_class, game_maker):
    """Bundled, and beside the player file with and without --files-beside: what the page asks
    for below content/ comes byte for byte from the bundle or the folder, and nothing else."""
    game, program = bundled_game(scenarios, game_maker, "Bundled")
    paths = [f"content/{path}" for path in game.files] + LEADING_OUT
    player, log, answers = page_reads(scenarios, player_class, program, "bundled", paths)
    check(f"fetch {PAGE_ORIGIN}/content/main.swf -> 200" in " ".join(log) and
          "movie matches Nabrix_Bundled.swf" in log,
          "the page was not served the bundle's movie at content/main.swf")
    options = [line for line in log if line.startswith("ExecuteScript vorlenta.options(")]
    check(options and '"parameters":{"level":"7"}' in options[-1].replace(" ", ""),
          f"the bundle's FlashVars did not reach the page: {options}")
    check_served(game, answers)
    check_nothing_outside(answers, LEADING_OUT)
    close(scenarios, player, "Bundled")

    beside = Game(game_maker, scenarios.work, "beside")
    program = pack(scenarios, os.path.join(beside.folder, "Beside.exe"), "--movie",
                   os.path.join(beside.folder, "main.swf"), "--files-beside")
    # Links the receiver's folder may hold, to a file and to a folder outside it.
    os.symlink(os.path.join("..", "..", "secret.txt"), os.path.join(beside.folder, "data", "out.txt"))
    os.symlink(os.path.join("..", ".."), os.path.join(beside.folder, "levels", "up"))
    links = ["content/data/out.txt", "content/levels/up/secret.txt"]
    paths = [f"content/{path}" for path in beside.files] + LEADING_OUT + links
    player, log, answers = page_reads(scenarios, player_class, program, "beside", paths)
    check_served(beside, answers)
    check_nothing_outside(answers, LEADING_OUT)
    close(scenarios, player, "Beside")

    closed = pack(scenarios, os.path.join(beside.folder, "Closed.exe"), "--movie",
                  os.path.join(beside.folder, "main.swf"))
    paths = [f"content/{path}" for path in beside.files if path != "main.swf"]
    player, log, answers = page_reads(scenarios, player_class, closed, "closed", paths)
    for path in paths:
        check(answers[path][0] == 404,
              f"{path} was served from beside the player file without --files-beside")
    close(scenarios, player, "Closed")


def flash_content(scenarios, player_class, game_maker):
    """The Flash control reads the movie's files itself, relative to Base: a bundle's files are
    written out beside the temporary movie, byte for byte, and go with it; a player file packed
    with --files-beside gives its own folder; one without gives none."""
    game, program = bundled_game(scenarios, game_maker, "BundledFlash")
    player = player_class(scenarios.session, program, "flash-bundled")
    log = player.wait_log("the movie handed to the control", lambda log: any(
        line.startswith("put Movie#102 = ") for line in log))
    bases = [line for line in log if line.startswith("put Base = ")]
    check(len(bases) == 1, f"the control was given Base {bases}")
    found = re.match(r'put Base = "(C:\\.*\\(vorlenta-[0-9a-f]{16})\\content\\)"$', bases[0])
    check(found is not None and found.group(1).startswith(scenarios.session.windows_temp_folder),
          f"Base is not the content beside the temporary movie: {bases[0]}")
    extracted = os.path.join(scenarios.session.temp_folder, found.group(2), "content")
    written = {}
    for path in glob.glob(os.path.join(extracted, "**"), recursive=True):
        if os.path.isfile(path):
            with open(path, "rb") as file:
                written[os.path.relpath(path, extracted).replace(os.sep, "/")] = file.read()
    check(written == game.files, f"the files written out differ from the bundle's: "
                                 f"{sorted(written)} against {sorted(game.files)}")
    for setting in ('put FlashVars = "level=7"', 'put Quality2 = "Low"', 'put SAlign = "TL"'):
        check(setting in log, f"the control was not given {setting[4:]}: {log}")
    movie = log.index(next(line for line in log if line.startswith("put Movie#102 = ")))
    check(log.index(bases[0]) < movie, "Base came after the movie, which had resolved without it")
    close(scenarios, player, "BundledFlash")

    beside = Game(game_maker, scenarios.work, "flash-beside")
    for name, options, base in (
            ("FlashBeside", ["--files-beside"], f'put Base = "{windows_path(beside.folder)}\\"'),
            ("FlashAlone", [], None)):
        program = pack(scenarios, os.path.join(beside.folder, f"{name}.exe"), "--movie",
                       os.path.join(beside.folder, "main.swf"), *options)
        player = player_class(scenarios.session, program, f"flash-{name}")
        log = player.wait_log("the movie handed to the control", lambda log: any(
            line.startswith("put Movie#102 = ") for line in log))
        bases = [line for line in log if line.startswith("put Base = ")]
        check(bases == ([base] if base else []), f"{name}: the control was given Base {bases}")
        check(not glob.glob(os.path.join(scenarios.session.temp_folder, "vorlenta-*", "content")),
              f"{name}: files were written out for a player file without a bundle")
        close(scenarios, player, name)
