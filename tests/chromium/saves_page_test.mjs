// The movie's saves on the players' page in headless Chromium (the engine WebView2 is made from),
// served as the WebView2 host serves it (page_answer, as page_test.mjs does), with the real
// Ruffle: the host's hand-over of saved entries, the change reports a movie's flush() makes, and
// the cap. The movie counts in a SharedObject and quits (tests/linux/saves_movie.cpp); a stand-in
// window.chrome.webview records what the page posts, and the host's scripts are run as the host
// runs them.
//
// node saves_page_test.mjs --chromium PATH --tools PLAYWRIGHT_FOLDER --answer PAGE_ANSWER
//                          --bundle BUNDLE --saves-movie-maker MAKER --work FOLDER
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { parseArgs } from "node:util";

import { check, runInChromium, waitFor } from "./checks.mjs";

const { values: options } = parseArgs({
    options: {
        chromium: { type: "string" },
        tools: { type: "string" },
        answer: { type: "string" },
        bundle: { type: "string" },
        "saves-movie-maker": { type: "string" },
        work: { type: "string" },
    },
});

const ORIGIN = "https://vorlenta.invalid";
const CAP = 100 << 20;

// data.n of a SharedObject as Ruffle keeps it: a SOL file in base64, n an AMF0 number.
function countIn(encodedValue) {
    const sol = Buffer.from(decodeURIComponent(encodedValue), "base64");
    const at = sol.indexOf(Buffer.from([0x00, 0x01, 0x6e, 0x00]));
    check(at >= 0, "the saved object has no number n");
    return sol.readDoubleBE(at + 4);
}

async function run(chromium) {
    const movie = join(options.work, "saves-count.swf");
    execFileSync(options["saves-movie-maker"], ["count", movie]);
    const profile = mkdtempSync(join(tmpdir(), "vorlenta-chromium-"));
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: options.chromium,
        headless: true,
        viewport: { width: 200, height: 150 },
        args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--autoplay-policy=no-user-gesture-required"],
    });
    try {
        await context.route("**/*", async (route) => {
            const request = route.request();
            if (!request.url().startsWith(`${ORIGIN}/`)) {
                await route.abort();
                return;
            }
            const output = execFileSync(options.answer,
                [options.bundle, movie, request.method(), request.url()], { maxBuffer: 64 << 20 });
            const end = output.indexOf(10);
            const head = JSON.parse(output.subarray(0, end).toString());
            await route.fulfill({ status: head.status, headers: head.headers, body: output.subarray(end + 1) });
        });
        const page = context.pages()[0] ?? await context.newPage();
        await page.addInitScript(() => {
            window.posted = [];
            window.chrome = window.chrome ?? {};
            window.chrome.webview = { postMessage: (message) => window.posted.push(message) };
        });
        const posted = () => page.evaluate(() => window.posted);
        const saveReports = async () => (await posted()).filter((m) => m.startsWith("save-"));

        // One start of the player: a page opened afresh, the saves handed over, the movie loaded;
        // what the page reported by the time the movie quit.
        const start = async (cap, entries) => {
            await page.goto(`${ORIGIN}/index.html`);
            await waitFor("the page to post ready", async () => (await posted()).includes("ready"));
            await page.evaluate(([cap, entries]) => vorlentaSaves.handOver(cap, entries), [cap, entries]);
            await page.evaluate(() => vorlenta.load("content/movie.swf?load=1"));
            await waitFor("the movie to quit", async () => (await posted()).includes("fscommand quit "));
            return saveReports();
        };

        const first = await start(CAP, []);
        check(first.length === 1 && first[0].startsWith("save-set "),
            `the first start reported ${JSON.stringify(first)}`);
        const [, key, value] = first[0].split(" ");
        check(decodeURIComponent(key).endsWith("/save"), `the object was saved as ${key}`);
        check(countIn(value) === 1, `the first start saved ${countIn(value)}`);

        // What the host kept, handed over to the next page, is what the movie finds.
        const second = await start(CAP, [key, value]);
        check(second.length === 1 && second[0].split(" ")[1] === key,
            `the second start reported ${JSON.stringify(second)}`);
        check(countIn(second[0].split(" ")[2]) === 2, "the second start did not count on");

        // Past the cap the movie's flush fails: nothing is reported, and the page keeps the
        // entry it was handed. The count takes as many bytes saved as before, so the cap is one
        // byte short of it.
        const sizeOf = (text) => Buffer.byteLength(decodeURIComponent(text));
        const tight = 16 + 8 + sizeOf(key) + sizeOf(value) - 1;
        const refused = await start(tight, [key, value]);
        check(refused.length === 0, `past the cap the page reported ${JSON.stringify(refused)}`);
        const kept = await page.evaluate((key) => localStorage.getItem(decodeURIComponent(key)), key);
        check(kept === decodeURIComponent(value), "past the cap the saved entry changed");

        // The storage's own methods, as the rest of the page may use them, report alike and are
        // held to the same cap; half a surrogate pair is no text to keep.
        const outcome = await page.evaluate((key) => {
            const results = [];
            const attempt = (change) => {
                try {
                    change();
                    results.push("kept");
                } catch (error) {
                    results.push(error.name);
                }
            };
            localStorage.removeItem(decodeURIComponent(key));
            attempt(() => localStorage.setItem("a b", "é"));
            attempt(() => { localStorage["x"] = "y".repeat(1000); });
            attempt(() => localStorage.setItem("\ud800", "1"));
            results.push(JSON.stringify(Object.keys(localStorage)), localStorage.length);
            localStorage.clear();
            return results;
        }, key);
        check(JSON.stringify(outcome) ===
            JSON.stringify(["kept", "QuotaExceededError", "QuotaExceededError", "[\"a b\"]", 1]),
            `the storage's methods gave ${JSON.stringify(outcome)}`);
        const reports = (await saveReports()).slice(-3);
        check(JSON.stringify(reports) ===
            JSON.stringify([`save-remove ${key}`, "save-set a%20b %C3%A9", "save-clear"]),
            `the storage's methods reported ${JSON.stringify(reports)}`);
    } finally {
        await context.close();
        rmSync(profile, { recursive: true, force: true });
    }
}

await runInChromium(options, "the saves on the page in Chromium", run);
