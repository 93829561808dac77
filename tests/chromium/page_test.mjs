// The players' page with Ruffle in headless Chromium (Debian's, the engine WebView2 is made from),
// served as the WebView2 host serves it: on https://vorlenta.invalid, every request answered by
// page_answer (the host's own request code and bundle), nothing else fetched. A stand-in
// window.chrome.webview records what the page posts. Screenshots show the movie's colours; the
// page's commands are run as the host runs them, by script.
//
// node page_test.mjs --chromium PATH --tools PLAYWRIGHT_FOLDER --answer PAGE_ANSWER
//                    --bundle BUNDLE --movie-maker MAKER --game-maker MAKER --work FOLDER
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { inflateSync } from "node:zlib";
import { answerOffOrigin, checkNetworkReads, LoopbackServer, ReaderFiles } from "./network_case.mjs";
import { check, Failure, runInChromium, waitFor } from "./checks.mjs";

const { values: options } = parseArgs({
    options: {
        chromium: { type: "string" },
        tools: { type: "string" },
        answer: { type: "string" },
        bundle: { type: "string" },
        "movie-maker": { type: "string" },
        "network-movie-maker": { type: "string" },
        "game-maker": { type: "string" },
        work: { type: "string" },
    },
});

const ORIGIN = "https://vorlenta.invalid";
// The test movie's colours (tests/linux/e2e_movie.cpp).
const BACKGROUND = [0x1e, 0x5a, 0xa8];
const CARD = [0xff, 0xd2, 0x00];
const GREEN_CARD = [0x3c, 0xb3, 0x71];
const WHITE = [0xff, 0xff, 0xff];
const STAGE = { width: 400, height: 300 };

// The pixels of an 8-bit RGB or RGBA PNG without interlacing, as Chromium writes its screenshots.
function decodePng(png) {
    let offset = 8;
    let width = 0;
    let height = 0;
    let channels = 0;
    const data = [];
    while (offset < png.length) {
        const length = png.readUInt32BE(offset);
        const type = png.toString("ascii", offset + 4, offset + 8);
        const chunk = png.subarray(offset + 8, offset + 8 + length);
        if (type === "IHDR") {
            width = chunk.readUInt32BE(0);
            height = chunk.readUInt32BE(4);
            check(chunk[8] === 8 && chunk[12] === 0, "an unexpected PNG layout");
            channels = { 2: 3, 6: 4 }[chunk[9]];
            check(channels, `an unexpected PNG colour type ${chunk[9]}`);
        } else if (type === "IDAT") {
            data.push(chunk);
        }
        offset += 12 + length;
    }
    const raw = inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const pixels = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        for (let x = 0; x < stride; ++x) {
            const value = raw[y * (stride + 1) + 1 + x];
            const left = x >= channels ? pixels[y * stride + x - channels] : 0;
            const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
            const upLeft = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
            let predicted = 0;
            if (filter === 1) predicted = left;
            else if (filter === 2) predicted = up;
            else if (filter === 3) predicted = (left + up) >> 1;
            else if (filter === 4) {
                const p = left + up - upLeft;
                const [a, b, c] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
                predicted = a <= b && a <= c ? left : b <= c ? up : upLeft;
            }
            pixels[y * stride + x] = (value + predicted) & 0xff;
        }
    }
    return { width, height, pixel: (x, y) => [...pixels.subarray((y * width + x) * channels, (y * width + x) * channels + 3)] };
}

const closeTo = (colour, expected) => colour.every((value, i) => Math.abs(value - expected[i]) <= 12);

async function run(chromium) {
    const work = options.work;
    const movies = {};
    // The scripted movie also sends an FSCommand, which the page hands to its host.
    for (const [name, extra] of [["plain", []], ["scripted", [
        "javascript:document.body.style.visibility='hidden'", "--fscommand", "1", "quit", ""]],
    ["links", ["--geturl", "1", "https://example.org/blank", "_blank",
        "--geturl", "2", "https://example.org/self", "_self", "--geturl", "3",
        "https://example.org/top", "", "--geturl", "4", "mailto:a@example.org", "_blank",
        "--geturl", "5", "file:///etc/passwd", "_blank", "--geturl", "48", "https://example.org/last",
        "_blank"]]]) {
        movies[name] = join(work, `${name}.swf`);
        execFileSync(options["movie-maker"], [movies[name], "8000", "6000", ...extra]);
    }
    let movie = movies.plain;
    // The folder the movie's content comes from, when it has one.
    let content = null;

    const requests = [];
    const elsewhere = [];
    const problems = [];
    const network = await new LoopbackServer().start();
    const childMovie = join(work, "child.swf");
    execFileSync(options["network-movie-maker"], ["child", childMovie]);
    const readerFiles = new ReaderFiles(childMovie, work);
    const profile = mkdtempSync(join(tmpdir(), "vorlenta-chromium-"));
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: options.chromium,
        headless: true,
        viewport: STAGE,
        // The autoplay policy and the http: reads as the WebView2 host sets them
        // (environment_options.cpp).
        args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--autoplay-policy=no-user-gesture-required", "--allow-running-insecure-content"],
    });
    try {
        await context.route("**/*", async (route) => {
            const request = route.request();
            if (request.url().startsWith(network.base) ||
                (readerFiles.base && request.url().startsWith(readerFiles.base))) {
                await answerOffOrigin(route, options.answer);
                return;
            }
            if (!request.url().startsWith(`${ORIGIN}/`)) {
                elsewhere.push(request.url());
                await route.abort();
                return;
            }
            const output = execFileSync(options.answer,
                [options.bundle, movie, request.method(), request.url(), ...(content ? [content] : [])],
                { maxBuffer: 64 << 20 });
            const end = output.indexOf(10);
            const head = JSON.parse(output.subarray(0, end).toString());
            requests.push({ url: request.url(), status: head.status, headers: head.headers });
            await route.fulfill({ status: head.status, headers: head.headers, body: output.subarray(end + 1) });
        });
        const page = context.pages()[0] ?? await context.newPage();
        page.on("console", (message) => {
            if (["error", "warning"].includes(message.type())) problems.push(message.text());
        });
        page.on("pageerror", (error) => problems.push(String(error)));
        // What WebView2 gives the page, recording what the page posts; and every AudioContext
        // made on the page, the one Ruffle plays the movie's sound in among them.
        await page.addInitScript(() => {
            window.posted = [];
            window.chrome = window.chrome ?? {};
            window.chrome.webview = { postMessage: (message) => window.posted.push(message) };
            const AudioContextOfBrowser = window.AudioContext;
            window.audioContexts = [];
            window.AudioContext = function AudioContext(options) {
                const context = new AudioContextOfBrowser(options);
                window.audioContexts.push(context);
                return context;
            };
            window.AudioContext.prototype = AudioContextOfBrowser.prototype;
        });
        // Without a click on the page: every context still open runs, so the movie's sound plays.
        const audioRuns = (what) => waitFor(what, () => page.evaluate(() => {
            const open = window.audioContexts.filter((context) => context.state !== "closed");
            return open.length > 0 && open.every((context) => context.state === "running");
        }), 10000);
        const posted = () => page.evaluate(() => window.posted);
        const command = (script) => page.evaluate(script);
        const screenshot = async (name) => {
            const png = await page.screenshot();
            // The last one tells most when a wait gives up.
            writeFileSync(join(work, "chromium-last.png"), png);
            if (name) writeFileSync(join(work, `${name}.png`), png);
            return decodePng(png);
        };
        const shows = (colour, what, timeout = 30000) => waitFor(what, async () => {
            const shot = await screenshot();
            return [[0.1, 0.1], [0.5, 0.5], [0.9, 0.9]].every(([fx, fy]) =>
                closeTo(shot.pixel(Math.floor(fx * (shot.width - 1)), Math.floor(fy * (shot.height - 1))), colour));
        }, timeout);

        await page.goto(`${ORIGIN}/index.html`);
        await waitFor("the page to post ready", async () => (await posted()).includes("ready"));

        // load: the movie's first frames, then its background; focus goes to the player once
        // its first frame is drawn.
        await command(() => vorlenta.load("content/movie.swf?load=1"));
        await shows(CARD, "the movie's first frames");
        await screenshot("chromium-first-frames");
        await waitFor("the player to take the focus", () => page.evaluate(
            () => document.activeElement?.tagName === "RUFFLE-PLAYER"));
        await shows(BACKGROUND, "the movie past its first second");
        await screenshot("chromium-playing");
        await audioRuns("the page's AudioContext to run without a click");
        // Ruffle took the engine the page compiled as it opened (one fetch of it, below).
        const steps = (await posted()).filter((m) => m.startsWith("startup "));
        check(JSON.stringify(steps) ===
            JSON.stringify(["startup page", "startup engine", "startup movie", "startup frame"]),
            `the page reported the start as ${JSON.stringify(steps)}`);
        const renderer = () => page.evaluate(
            () => document.querySelector("ruffle-player").loadedConfig?.preferredRenderer ?? null);
        check(await renderer() === null, `Ruffle was asked for the renderer ${await renderer()}`);
        await page.evaluate(() => {
            window.firstPlayer = document.querySelector("ruffle-player");
            window.firstCanvas = window.firstPlayer.shadowRoot.querySelector("canvas");
        });

        // show: hidden, the page shows nothing but what is behind it (white here).
        await command(() => vorlenta.show(false));
        await shows(WHITE, "nothing while hidden", 5000);
        await command(() => vorlenta.show(true));
        await shows(BACKGROUND, "the movie shown again", 5000);

        // A new load starts from the first frame; stop halts the movie where it is, short of the
        // green card it would show three seconds in.
        movie = movies.scripted;
        await command(() => vorlenta.load("content/movie.swf?load=2"));
        await shows(CARD, "the first frames after a new load");
        // The page keeps one Ruffle player, whose last movie's canvas is let go at once.
        const kept = await page.evaluate(() => {
            const player = document.querySelector("ruffle-player");
            return {
                samePlayer: player === window.firstPlayer,
                canvases: player.shadowRoot.querySelectorAll("canvas").length,
                oldCanvas: [window.firstCanvas.isConnected, window.firstCanvas.width,
                    window.firstCanvas.height],
            };
        });
        check(kept.samePlayer && kept.canvases === 1,
            `a new load made a new player or kept an old canvas: ${JSON.stringify(kept)}`);
        check(JSON.stringify(kept.oldCanvas) === "[false,1,1]",
            `the first movie's canvas is not released: ${JSON.stringify(kept.oldCanvas)}`);
        await audioRuns("the AudioContext of the next movie to run");
        await waitFor("the movie's FSCommand handed to the host", async () =>
            (await posted()).includes("fscommand quit "));
        await command(() => vorlenta.stop());
        const centre = async () => {
            const shot = await screenshot();
            return shot.pixel(Math.floor(shot.width / 2), Math.floor(shot.height / 2));
        };
        const halted = await centre();
        await new Promise((resolve) => setTimeout(resolve, 4000));
        const later = await centre();
        check(closeTo(later, halted) && !closeTo(later, GREEN_CARD),
            `the movie went on after stop: ${halted} then ${later}`);

        // clear ("temp.swf"): no player, nothing shown.
        await command(() => vorlenta.clear());
        check(await page.evaluate(() => document.querySelector("ruffle-player") === null),
            "the player is still on the page after clear");
        await shows(WHITE, "nothing after clear", 5000);

        // The movie cannot script the page: its javascript: request does not hide it. The
        // renderer the host chooses goes to Ruffle with the next load.
        await command(() => vorlenta.renderer("webgl"));
        await command(() => vorlenta.load("content/movie.swf?load=3"));
        await shows(CARD, "the scripted movie's first frames");
        check(await renderer() === "webgl", `Ruffle was asked for the renderer ${await renderer()}`);
        await shows(GREEN_CARD, "the scripted movie going on past its request");
        await screenshot("chromium-script-refused");

        // The shortcuts that leave full screen are forwarded, though Ruffle has the keys. Last:
        // without a GPU, the pointer over the movie brings up Ruffle's notice about hardware
        // acceleration, which would cover the movie in the screenshots.
        await page.keyboard.down("Escape");
        await page.keyboard.up("Escape");
        await page.keyboard.press("Enter");
        // Below that notice, which opens in the upper part of the stage.
        await page.mouse.dblclick(STAGE.width / 2, STAGE.height - 20);
        await waitFor("the forwarded shortcuts", async () => {
            const messages = await posted();
            return ["keydown Escape", "keyup Escape", "dblclick"].every((m) => messages.includes(m));
        });
        const shortcuts = (await posted()).filter((m) => m !== "ready" && !m.startsWith("fscommand ") &&
            !m.startsWith("startup "));
        check(JSON.stringify(shortcuts) === JSON.stringify(["keydown Escape", "keyup Escape", "dblclick"]),
            `the page forwarded ${JSON.stringify(shortcuts)}`);

        await checkNetworkReads(page, network, check);
        // Ruffle's own requests for a movie's every kind of load, from an http: server that is no
        // trustworthy origin, as the host answers them.
        await waitFor("the reader's server", () => readerFiles.base);
        movie = join(work, "reader.swf");
        execFileSync(options["network-movie-maker"], ["reader", movie, readerFiles.base]);
        await command(() => vorlenta.load("content/movie.swf?load=7"));
        try {
            await waitFor("a report of every load's body", () => readerFiles.reports().includes("right"), 60000);
        } catch (error) {
            throw new Failure(`${error.message}; the movie reported ${readerFiles.reports().at(-1)}; ` +
                `the page's last complaints: ${problems.slice(-3).join(" | ")}`);
        }
        check(elsewhere.length === 0, `the page fetched from elsewhere: ${elsewhere.join(", ")}`);
        const failed = requests.filter((r) => r.status !== 200);
        check(failed.length === 0, `requests not answered: ${JSON.stringify(failed)}`);
        const engines = requests.filter((r) => r.url.endsWith(".wasm"));
        check(engines.length === 1 && engines[0].headers["Content-Type"] === "application/wasm",
            `Ruffle's engine was fetched as ${JSON.stringify(engines)}`);
        check(requests.every((r) => r.headers["Cache-Control"] === "no-store"), "a response may be cached");
        // The movie's javascript: request (target _self) skips Ruffle's question and goes to
        // window.open, which on this page opens nothing; Ruffle has script access for the
        // FSCommands. Without a target it would meet the page's policy, which refuses it.
        const refusedScript = /Running the JavaScript URL violates the following Content Security Policy/;
        check(!(await posted()).some((m) => m.startsWith("link javascript")),
            "the movie's javascript: request went to the host as a link");
        const mime = problems.filter((p) => /mime|wasm|content security|refused/i.test(p) && !refusedScript.test(p));
        check(mime.length === 0, `the page complained: ${mime.join(" | ")}`);
        console.log(`fetched: ${[...new Set(requests.map((r) => r.url.replace(ORIGIN, "")))].join(" ")}`);

        // A game of several files, its content from its folder and a FlashVars value from its
        // maker: each file it loads comes byte for byte, with its type, from below the movie's
        // folder; nothing beside that folder is reached, whatever the address says.
        const game = join(work, "chromium-game");
        rmSync(game, { recursive: true, force: true });
        execFileSync(options["game-maker"], [join(game, "content")]);
        writeFileSync(join(game, "secret.txt"), "the user's secret");
        content = join(game, "content");
        movie = join(content, "main.swf");
        const answered = requests.length;
        await command(() => vorlenta.options({ parameters: { level: "7" } }));
        await command(() => vorlenta.load("content/movie.swf?load=5"));
        const results = async () => Object.fromEntries((await posted())
            .filter((m) => m.startsWith("fscommand exec "))
            .map((m) => decodeURIComponent(m.slice("fscommand exec ".length)))
            .filter((m) => m.startsWith("vorlenta-result "))
            .map((m) => m.slice("vorlenta-result ".length).split(/ (.*)/s).slice(0, 2)));
        const expected = {
            level2: "loaded", data: "score=42&name=Vorlenta", config: "<config level=\"3\"/>",
            music: "true", flashvar: "7",
        };
        await waitFor("the game to report what it loaded", async () => {
            const reported = await results();
            return Object.keys(expected).every((name) => name in reported);
        }).catch(async (error) => {
            throw new Failure(`${error.message}: it reported ${JSON.stringify(await results())}, ` +
                `asked for ${requests.slice(answered).map((r) => `${r.url} ${r.status}`).join(", ")}`);
        });
        check(JSON.stringify(await results(), Object.keys(expected).sort()) ===
            JSON.stringify(expected, Object.keys(expected).sort()),
            `the game reported ${JSON.stringify(await results())}`);
        const types = { "levels/level2.swf": "application/x-shockwave-flash", "data.txt": "text/plain",
            "data/config.xml": "application/xml", "music.mp3": "audio/mpeg" };
        for (const [name, type] of Object.entries(types)) {
            const served = requests.slice(answered).filter((r) => r.url === `${ORIGIN}/content/${name}`);
            check(served.length >= 1 && served.every((r) => r.status === 200 && r.headers["Content-Type"] === type),
                `${name} was answered ${JSON.stringify(served)}`);
            const body = await page.evaluate(async (url) => [...new Uint8Array(await (await fetch(url)).arrayBuffer())],
                `${ORIGIN}/content/${name}`);
            check(Buffer.from(body).equals(readFileSync(join(content, name))), `${name} is not served as it is`);
        }
        for (const hostile of ["content/..%2fsecret.txt", "content/%2e%2e/secret.txt", "content/data%5c..%5c..%5csecret.txt",
            "content/data.txt%00", "content/levels%2f..%2f..%2fsecret.txt", "secret.txt", "content/../secret.txt"]) {
            const answer = await page.evaluate(async (url) => {
                const response = await fetch(url);
                return { status: response.status, text: await response.text() };
            }, `${ORIGIN}/${hostile}`);
            check(answer.status === 404 && !answer.text.includes("secret"),
                `${hostile} was answered ${JSON.stringify(answer)}`);
        }
        content = null;

        // Bytes in which Ruffle finds no movie: the page tells the host at once, in Ruffle's words.
        movie = join(work, "not-a-movie.swf");
        writeFileSync(movie, "Not a movie, only words.");
        await command(() => vorlenta.options({}));
        await command(() => vorlenta.load("content/movie.swf?load=6"));
        await waitFor("the page to tell of the movie Ruffle gave up on", async () =>
            (await posted()).some((m) => m.startsWith("failed ")));
        const failures = (await posted()).filter((m) => m.startsWith("failed "));
        check(failures.length === 1 && /not%20a%20valid%20SWF/.test(failures[0]),
            `the page told of the failure as ${JSON.stringify(failures)}`);

        // A movie's links, whatever their target, go to the host and nowhere else: the page stays
        // where it is, opens no window and fetches nothing from elsewhere.
        movie = movies.links;
        await command(() => vorlenta.load("content/movie.swf?load=5"));
        const links = ["https://example.org/blank", "https://example.org/self",
            "https://example.org/top", "mailto:a@example.org", "file:///etc/passwd",
            "https://example.org/last"];
        const reported = links.map((address) => `link ${encodeURIComponent(address)}`);
        await waitFor("the movie's links handed to the host", async () => {
            const messages = await posted();
            return reported.every((m) => messages.includes(m));
        });
        // The last one two seconds after the others: by then the page would have gone.
        check(page.url() === `${ORIGIN}/index.html`, `the page went to ${page.url()}`);
        check(context.pages().length === 1, `the page opened ${context.pages().length - 1} windows`);
        check(elsewhere.length === 0, `the page fetched from elsewhere: ${elsewhere.join(", ")}`);
        check(await page.evaluate(() => window.open("https://example.org/") === null &&
            !window.confirm("The SWF file wants to open the website https://example.org/")),
            "a script of the page can still open a window or get a yes");
    } finally {
        await context.close();
        await network.close();
        await readerFiles.close();
        rmSync(profile, { recursive: true, force: true });
    }
}

await runInChromium(options, "the page in Chromium", run);
