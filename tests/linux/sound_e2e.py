#!/usr/bin/env python3
"""End-to-end tests of the Linux player's sound: the real program under Xvfb, playing movies of a
tone made with our SWF writer (sound_movie) into a PulseAudio server of the test's own, whose null
sink's monitor is recorded and measured. Every wait polls for a state with a generous deadline;
the server, the players and their folders go however a test ends.

Run one case: sound_e2e.py --player STUB --pack PACK --sound-movie-maker MAKER CASE
"""

import math
import os
import re
import signal
import struct
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from audio_server import (LOUD_RMS, QUIET_RMS, RATE, AudioServer, rms,  # noqa: E402
                          server_address, share_at)
from e2e import (BACKGROUND, SCREEN_HEIGHT, SCREEN_WIDTH, START_DEADLINE,  # noqa: E402
                 WHITE, Geometry, Player, Session)
from e2e_harness import Failure, check, run_named_case, wait_for  # noqa: E402

TONE = 440.0
# The movie's tone is 440 Hz; off by more than this, it is another tone (220 Hz, say) or noise.
FREQUENCY_TOLERANCE = 0.02
LEAST_PURITY = 0.8
# What a user hears as the movie's own timing.
SOUND_AFTER_FIRST_FRAME = 2.0
SILENCE_AFTER_STOP = 0.5


class FrameTimes:
    """The monotonic times at which the player showed a movie's first frame, read from its start
    trace (VORLENTA_STARTUP_TRACE) as they come, in seconds."""

    def __init__(self, process):
        self.times = []

        def read():
            for line in process.stderr:
                frame = re.match(r"startup_frame_ms (\S+)", line)
                if frame:
                    self.times.append(float(frame.group(1)) / 1000)
        threading.Thread(target=read, daemon=True).start()

    def wait_for_frame(self, count):
        return wait_for(f"first frame number {count}",
                        lambda: self.times[count - 1] if len(self.times) >= count else None,
                        START_DEADLINE)


def tone_mp3(session, frequency):
    """Five seconds of a sine tone at half the largest amplitude, encoded by lame."""
    raw = os.path.join(session.folder, f"tone-{frequency:g}.raw")
    mp3 = os.path.join(session.folder, f"tone-{frequency:g}.mp3")
    with open(raw, "wb") as out:
        out.write(b"".join(struct.pack("<h", round(0.5 * 32767 * math.sin(
            2 * math.pi * frequency * i / RATE))) for i in range(5 * RATE)))
    # -t: no Xing frame; raw input, 16-bit signed little-endian mono at 44.1 kHz.
    subprocess.run(["lame", "--quiet", "-t", "-r", "-s", "44.1", "--bitwidth", "16", "--signed",
                    "--little-endian", "-m", "m", "-b", "128", raw, mp3], check=True)
    return mp3


def sound_player_file(session, name, kind, coding, frequency=TONE):
    movie = os.path.join(session.folder, f"{name}.swf")
    extra = [tone_mp3(session, frequency)] if coding == "mp3" else []
    subprocess.run([session.args.sound_movie_maker, movie, kind, coding] + extra, check=True)
    player = os.path.join(session.folder, name)
    subprocess.run([session.args.pack, "build", "--stub", session.args.player, "--movie", movie,
                    "--output", player], check=True, capture_output=True)
    return player


def start_traced(session, name, player_file, env):
    process = session.start(player_file, dict(env, VORLENTA_STARTUP_TRACE="1"))
    frames = FrameTimes(process)
    return Player(session, name, process=process), frames


def check_tone(recording, since, what, frequency=TONE):
    level, measured, purity = recording.tone_after(since)
    print(f"{what}: RMS {level:.3f}, {measured:.1f} Hz, purity {purity:.2f}", flush=True)
    check(level >= LOUD_RMS, f"{what}: the sound's RMS is {level:.3f}")
    check(abs(measured - frequency) <= frequency * FREQUENCY_TOLERANCE and purity >= LEAST_PURITY,
          f"{what}: a tone of {measured:.1f} Hz (purity {purity:.2f}), not {frequency:g} Hz")


def sound_case(session, kind, coding):
    with AudioServer(session.folder, session.env) as audio:
        recording = audio.record()
        try:
            player, frames = start_traced(session, "Tone",
                                          sound_player_file(session, "Tone", kind, coding),
                                          audio.env)
            first_frame = frames.wait_for_frame(1)
            heard = recording.wait_for_level("the movie's sound", True, 0, START_DEADLINE)
            print(f"sound {heard - first_frame:+.2f} s after the first frame", flush=True)
            check(heard - first_frame <= SOUND_AFTER_FIRST_FRAME,
                  f"the sound came {heard - first_frame:.2f} s after the first frame")
            check_tone(recording, heard + 0.2, f"{kind} sound in {coding}")

            # Full size and back: the sound plays on, from where it was. Ruffle mixes on the
            # page's own thread, so a busy moment (the stage drawn anew at its new size on a
            # loaded machine) can leave the output a moment without sound: what counts is that
            # the movie's sound goes on and its movie was not started again.
            player.press("fullsize")
            full = wait_for("full screen", lambda: player.client() == Geometry(
                0, 0, SCREEN_WIDTH, SCREEN_HEIGHT) and time.monotonic())
            recording.wait_for_level("the sound in full screen", True, full, START_DEADLINE)
            session.key(SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2, "Escape")
            back = wait_for("the window again", lambda: player.client().width < SCREEN_WIDTH
                            and time.monotonic())
            recording.wait_for_level("the sound after full screen", True, back, START_DEADLINE)
            check(len(frames.times) == 1, "full screen started the movie again")

            player.press("stop")
            stopped = time.monotonic()
            quiet = recording.wait_for_level("silence after Stop", False, stopped, START_DEADLINE)
            print(f"silence {quiet - stopped:.2f} s after Stop", flush=True)
            check(quiet - stopped <= SILENCE_AFTER_STOP,
                  f"the sound went on {quiet - stopped:.2f} s after Stop")
            level = rms([s for _, c in recording.samples_after(quiet) for s in c])
            check(level <= QUIET_RMS, f"sound while stopped: RMS {level:.3f}")
            # The stopped movie's output goes with it: restarts pile up no streams.
            wait_for("the player's stream to close after Stop", lambda: audio.streams() == 0)

            player.press("play")
            played = time.monotonic()
            frames.wait_for_frame(2)
            again = recording.wait_for_level("the sound after Play", True, played,
                                             START_DEADLINE)
            check_tone(recording, again + 0.2, f"{kind} sound in {coding} after Play")
            check(audio.streams() == 1, f"{audio.streams()} streams play after Play, not one")
        finally:
            recording.close()


def case_sound_event_pcm(session):
    sound_case(session, "event", "pcm")


def case_sound_event_mp3(session):
    sound_case(session, "event", "mp3")


def case_sound_stream_pcm(session):
    sound_case(session, "stream", "pcm")


def case_sound_stream_mp3(session):
    sound_case(session, "stream", "mp3")


def case_sound_two_players(session):
    # Each player plays its own tone, and Stop silences only its own.
    other = 660.0
    with AudioServer(session.folder, session.env) as audio:
        recording = audio.record()
        try:
            first, first_frames = start_traced(
                session, "Low", sound_player_file(session, "Low", "event", "pcm"), audio.env)
            second, second_frames = start_traced(
                session, "High", sound_player_file(session, "High", "event", "mp3", other),
                audio.env)
            both = max(first_frames.wait_for_frame(1), second_frames.wait_for_frame(1))
            check(wait_for("a stream of each player", lambda: audio.streams() >= 2,
                           START_DEADLINE), "no stream of each player")

            # Side by side, so that each Stop button can be clicked.
            for player, x in ((first, 0), (second, SCREEN_WIDTH // 2)):
                session.run(["xdotool", "windowmove", "--sync", player.window, str(x), "0"],
                            check=True)
                wait_for("the window moved", lambda: player.client().x >= x)

            def shares():
                return recording.shares_after(time.monotonic(), (TONE, other))
            low, high = wait_for("both tones", lambda: (lambda s: s if min(s) > 0.3 else None)(
                shares()), START_DEADLINE)
            print(f"two players: {low:.2f} of the sound at {TONE:g} Hz, {high:.2f} at {other:g} "
                  f"Hz, {time.monotonic() - both:.1f} s after both first frames", flush=True)

            first.press("stop")
            first.wait_for_movie_colour(WHITE, "the first player's backdrop after Stop")
            wait_for(f"only the {other:g} Hz tone after Stop",
                     lambda: (lambda s: s[0] < 0.05 and s[1] > 0.8)(shares()), START_DEADLINE)
            second.wait_for_movie_colour(BACKGROUND, "the second movie playing on")
        finally:
            recording.close()


def case_sound_without_audio_server(session):
    # No server where the player looks for one: the movie plays at once, silently, and the player
    # answers Stop, Play and the end as ever. The engine's sandbox lets the web content reach only
    # a server that is there as it starts, so a server that comes later plays the next player's
    # sound.
    client_config = os.path.join(session.folder, "client.conf")
    with open(client_config, "w") as config:
        config.write("autospawn = no\n")
    env = dict(session.env, PULSE_SERVER=server_address(session.folder),
               PULSE_CLIENTCONFIG=client_config)
    player, frames = start_traced(session, "Tone",
                                  sound_player_file(session, "Tone", "event", "pcm"), env)
    frames.wait_for_frame(1)
    player.wait_for_movie_colour(BACKGROUND, "the movie playing")
    player.press("stop")
    player.wait_for_movie_colour(WHITE, "the white backdrop after Stop")
    player.press("play")
    frames.wait_for_frame(2)
    player.wait_for_movie_colour(BACKGROUND, "the movie again after Play")
    player.process.send_signal(signal.SIGTERM)
    status = player.wait_for_exit()
    check(status == 0, f"exit status {status}")

    with AudioServer(session.folder, session.env) as audio:
        recording = audio.record()
        try:
            player, frames = start_traced(session, "Tone",
                                          sound_player_file(session, "Tone", "event", "pcm"), env)
            frames.wait_for_frame(1)
            heard = recording.wait_for_level("the sound once a server is there", True, 0,
                                             START_DEADLINE)
            check_tone(recording, heard + 0.2, "the sound once a server is there")
        finally:
            recording.close()
    player.process.send_signal(signal.SIGTERM)
    status = player.wait_for_exit()
    check(status == 0, f"exit status {status}")


if __name__ == "__main__":
    sys.exit(run_named_case(globals(), "--sound-movie-maker", Session))
