"""A PulseAudio server of a test's own, with a null sink whose monitor is recorded, and what the
sound tests measure in a recording: its loudness and its frequency.

The server lives in a folder of its own and is reached only through PULSE_SERVER, so that tests
running side by side never share one, and a server that cannot start fails the test.
"""

import math
import os
import shutil
import struct
import subprocess
import threading
import time

from e2e_harness import Failure, wait_for

SINK = "vorlenta_test"
RATE = 44100
# Recorded in chunks of 10 ms, each stamped with the monotonic time it arrived.
CHUNK_SAMPLES = RATE // 100
# A tone at half the largest amplitude measures about 0.3 after the engine's mixing; silence is
# nothing at all, give or take dither.
LOUD_RMS = 0.1
QUIET_RMS = 0.01
BLOCK_SAMPLES = RATE // 10


def rms(samples):
    return math.sqrt(sum(s * s for s in samples) / len(samples)) if samples else 0.0


def share_at(samples, frequency):
    """The share of the sound's energy at `frequency`: 1 for a sine of it alone, about a half for
    one of two tones as loud, near 0 where it has none. Goertzel's single bin of a DFT."""
    coefficient = 2 * math.cos(2 * math.pi * frequency / RATE)
    previous = before = 0.0
    for sample in samples:
        previous, before = sample + coefficient * previous - before, previous
    power = previous * previous + before * before - coefficient * previous * before
    energy = sum(s * s for s in samples)
    return 2 * power / (len(samples) * energy) if energy else 0.0


def frequency_of(samples):
    """The frequency of a tone, from its rising zero crossings, and how pure a tone it is."""
    rising = [i for i in range(1, len(samples)) if samples[i - 1] < 0 <= samples[i]]
    if len(rising) < 2:
        return 0.0, 0.0
    frequency = (len(rising) - 1) * RATE / (rising[-1] - rising[0])
    return frequency, share_at(samples[rising[0]:rising[-1]], frequency)


def loud_blocks(chunks):
    """The sound in blocks of 100 ms that are loud throughout. Ruffle mixes on the page's thread,
    and on a busy machine its output now and then runs dry for a moment: a block across such a
    gap, or across the jump in phase after it, would measure the gap rather than the tone."""
    blocks, block = [], []
    for _, samples in chunks:
        if rms(samples) < LOUD_RMS:
            block = []
            continue
        block.extend(samples)
        if len(block) == BLOCK_SAMPLES:
            blocks.append(block)
            block = []
    return blocks


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2]


class Recording:
    """What parec records of the sink's monitor, as it comes."""

    def __init__(self, env):
        self.chunks = []  # (arrival time, samples)
        self.lock = threading.Lock()
        self.process = subprocess.Popen(
            ["parec", "-d", f"{SINK}.monitor", "--format=s16le", f"--rate={RATE}",
             "--channels=1", "--latency-msec=10"],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        size = CHUNK_SAMPLES * 2
        while True:
            data = self.process.stdout.read(size)
            if len(data) < size:
                return
            samples = [s / 32768 for s in struct.unpack(f"<{CHUNK_SAMPLES}h", data)]
            with self.lock:
                self.chunks.append((time.monotonic(), samples))

    def since(self, moment):
        with self.lock:
            return [chunk for chunk in self.chunks if chunk[0] >= moment]

    def wait_for_level(self, what, loud, since, timeout):
        """The arrival time of the first of five chunks in a row (50 ms) after `since` that are
        all loud (or all quiet)."""
        def found():
            run = []
            for moment, samples in self.since(since):
                level = rms(samples)
                if (level >= LOUD_RMS) if loud else (level <= QUIET_RMS):
                    run.append(moment)
                    if len(run) == 5:
                        return run[0]
                else:
                    run = []
            return None
        if self.process.poll() is not None:
            raise Failure(f"parec ended: {self.process.stderr.read().decode(errors='replace')}")
        return wait_for(what, found, timeout)

    def samples_after(self, moment, seconds=1.0):
        """`seconds` of sound from `moment` on, once recorded, as chunks."""
        count = int(seconds * 100)

        def recorded():
            chunks = self.since(moment)
            return chunks[:count] if len(chunks) >= count else None
        return wait_for(f"{seconds} s of sound recorded", recorded, seconds + 20)

    def tone_after(self, moment, seconds=2.0):
        """Level, frequency and purity of the tone in `seconds` of sound from `moment` on: the
        medians of its loud blocks (none: all 0)."""
        blocks = loud_blocks(self.samples_after(moment, seconds))
        if not blocks:
            return 0.0, 0.0, 0.0
        measured = [frequency_of(block) for block in blocks]
        return (median(rms(block) for block in blocks), median(f for f, _ in measured),
                median(p for _, p in measured))

    def shares_after(self, moment, frequencies, seconds=1.0):
        """The median share of each of `frequencies` in the loud blocks of `seconds` of sound
        from `moment` on (none: all 0)."""
        blocks = loud_blocks(self.samples_after(moment, seconds))
        return [median(share_at(block, f) for block in blocks) if blocks else 0.0
                for f in frequencies]

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait()


def server_address(folder):
    """Where the server of `folder` is reached (PULSE_SERVER), whether or not it runs."""
    return f"unix:{os.path.join(folder, 'pulse', 'native')}"


class AudioServer:
    """pulseaudio with nothing but a null sink, in `folder`; `env` reaches it."""

    def __init__(self, folder, env):
        self.folder = os.path.join(folder, "pulse")
        os.makedirs(self.folder, 0o700, exist_ok=True)
        socket = os.path.join(self.folder, "native")
        self.env = dict(env, PULSE_SERVER=server_address(folder))
        daemon_env = dict(self.env, HOME=self.folder, PULSE_RUNTIME_PATH=self.folder,
                          PULSE_STATE_PATH=self.folder, XDG_RUNTIME_DIR=self.folder)
        self.log_path = os.path.join(self.folder, "server.log")
        pulseaudio = shutil.which("pulseaudio")
        if pulseaudio is None:
            raise Failure("pulseaudio is not installed (scripts/install-deps.sh tests)")
        with open(self.log_path, "w") as log:
            self.process = subprocess.Popen(
                [pulseaudio, "-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1",
                 "--log-target=stderr",
                 f"--load=module-native-protocol-unix socket={socket} auth-anonymous=1",
                 f"--load=module-null-sink sink_name={SINK}"],
                env=daemon_env, stdout=log, stderr=log)
        try:
            wait_for("the audio server to answer", self._answers, 30)
        except BaseException:
            self.close()
            raise

    def _answers(self):
        if self.process.poll() is not None:
            with open(self.log_path) as log:
                raise Failure(f"the audio server did not start: {log.read()[-2000:]}")
        info = subprocess.run(["pactl", "info"], env=self.env, capture_output=True, text=True)
        return info.returncode == 0 and f"Default Sink: {SINK}" in info.stdout

    def streams(self):
        """How many streams play into the server."""
        listing = subprocess.run(["pactl", "list", "short", "sink-inputs"], env=self.env,
                                 capture_output=True, text=True, check=True).stdout
        return len(listing.splitlines())

    def record(self):
        return Recording(self.env)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
        self.process.wait()
