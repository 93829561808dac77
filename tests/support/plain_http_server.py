"""A loopback HTTP server as an ordinary one on the network is: it sends no CORS header. It serves
the network tests' files, answers /echo with what it was sent, keeps each /report's variables, and
records every request it gets. It listens on 127.0.0.1 only, on a port of its own, and stops with
its `with` block."""

import http.server
import struct
import subprocess
import threading
import urllib.parse
import zlib

# The bodies the movie reads and the test checks, by path.
VARIABLES = "fromVars=read%20by%20loadVariables"
LOAD_VARS = "fromLoadVars=read%20by%20LoadVars.load"
XML = '<scores><score name="ada" points="42" /></scores>'
PICTURE_SIZE = (37, 23)
TONE_SECONDS = 1.0
TONE_RATE = 44100


def png(width, height, rgb=(0xFF, 0x00, 0x80)):
    """A PNG image of one colour."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def tone_mp3(folder):
    """TONE_SECONDS of a 440 Hz tone in MP3, encoded by lame."""
    import math
    raw = f"{folder}/tone.raw"
    mp3 = f"{folder}/tone.mp3"
    with open(raw, "wb") as out:
        out.write(b"".join(struct.pack("<h", round(0.5 * 32767 * math.sin(
            2 * math.pi * 440 * i / TONE_RATE))) for i in range(int(TONE_SECONDS * TONE_RATE))))
    subprocess.run(["lame", "--quiet", "-t", "-r", "-s", "44.1", "--bitwidth", "16", "--signed",
                    "--little-endian", "-m", "m", "-b", "128", raw, mp3], check=True,
                   capture_output=True)
    with open(mp3, "rb") as source:
        return source.read()


class Request:
    def __init__(self, method, path, headers, body):
        self.method, self.path, self.headers, self.body = method, path, headers, body

    def __repr__(self):
        return f"{self.method} {self.path}"


class PlainHttpServer:
    """`files` maps a path ("/vars.txt") to (content type, bytes)."""

    def __init__(self, files):
        self.files = dict(files)
        self.requests = []
        self.reports = []
        # Hears each report as it comes, on the server's thread.
        self.on_report = lambda report: None
        self.lock = threading.Lock()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def answer(self, status, content_type, body):
                self.send_response(status)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                if self.command != "HEAD":
                    self.wfile.write(body)

            def handle_any(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else b""
                url = urllib.parse.urlsplit(self.path)
                with server.lock:
                    server.requests.append(Request(self.command, url.path, dict(self.headers),
                                                   body))
                query = body.decode("utf-8", "replace") if self.command == "POST" else url.query
                sent = {name: values[0] for name, values in urllib.parse.parse_qs(query).items()}
                if url.path == "/echo":
                    answer = f"{self.command} {sent.get('question', '')}"
                    self.answer(200, "text/plain",
                                b"answer=" + urllib.parse.quote(answer).encode())
                elif url.path == "/report":
                    with server.lock:
                        server.reports.append(sent)
                    server.on_report(sent)
                    self.answer(200, "text/plain", b"reported=1")
                elif url.path in server.files:
                    content_type, data = server.files[url.path]
                    self.answer(200, content_type, data)
                else:
                    self.answer(404, "text/plain", b"not here")

            do_GET = do_POST = do_HEAD = do_PUT = do_DELETE = do_OPTIONS = handle_any

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        # A player that ends while it reads leaves a broken connection, which is no failure here.
        self.server.handle_error = lambda request, address: None
        self.port = self.server.server_address[1]
        self.base = f"http://127.0.0.1:{self.port}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join()
        return False

    def seen(self):
        with self.lock:
            return list(self.requests)

    def reports_so_far(self):
        with self.lock:
            return list(self.reports)

    def last_report(self):
        with self.lock:
            return self.reports[-1] if self.reports else None


def reader_files(folder, child_movie):
    """What the network movie reads, by path."""
    with open(child_movie, "rb") as source:
        child = source.read()
    return {
        "/vars.txt": ("text/plain", VARIABLES.encode()),
        "/loadvars.txt": ("text/plain", LOAD_VARS.encode()),
        "/data.xml": ("text/xml", XML.encode()),
        "/child.swf": ("application/x-shockwave-flash", child),
        "/picture.png": ("image/png", png(*PICTURE_SIZE)),
        "/tone.mp3": ("audio/mpeg", tone_mp3(folder)),
    }


# What each load must have brought, as the movie reports it, with a check of each.
EXPECTED = {
    "loadVariables": lambda got: got == "read by loadVariables",
    "loadVarsLoad": lambda got: got == "read by LoadVars.load",
    "sendAndLoadPOST": lambda got: got == "POST sent by POST",
    "sendAndLoadGET": lambda got: got == "GET sent by GET",
    "xml": lambda got: (got or "").replace(" />", "/>") == XML.replace(" />", "/>"),
    "loadMovie": lambda got: got == "child movie loaded",
    "imageWidth": lambda got: got == str(PICTURE_SIZE[0]),
    "imageHeight": lambda got: got == str(PICTURE_SIZE[1]),
    # lame's delay and padding lengthen the tone by a few frames of 1152 samples.
    "soundDuration": lambda got: (got or "").isdigit() and
    TONE_SECONDS * 1000 <= int(got) <= TONE_SECONDS * 1000 + 200,
}


def wrong_in(report):
    """The loads whose values the report lacks or has wrong, with what it has."""
    if report is None:
        return {"report": None}
    return {kind: report.get(kind) for kind, right in EXPECTED.items()
            if not right(report.get(kind))}
