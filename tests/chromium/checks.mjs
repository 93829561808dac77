// What the page tests share: a failure that names what went wrong, a wait that polls for a state
// with a deadline instead of sleeping a fixed time, and the run in Debian's Chromium.

import { existsSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

export class Failure extends Error {}

export function check(condition, message) {
    if (!condition) throw new Failure(message);
}

export async function waitFor(what, condition, timeout = 30000) {
    const deadline = Date.now() + timeout;
    for (;;) {
        const result = await condition();
        if (result) return result;
        if (Date.now() > deadline) throw new Failure(`gave up after ${timeout / 1000} s waiting for ${what}`);
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
}

const SKIP_STATUS = 77;  // CTest's SKIP_RETURN_CODE for these tests

// Runs `run(chromium)` with playwright-core from options.tools, and says how it went; skips where
// Debian's chromium (options.chromium) is not installed.
export async function runInChromium(options, what, run) {
    if (!existsSync(options.chromium ?? "")) {
        console.log(`SKIPPED: Debian's chromium is not installed (scripts/install-deps.sh tests)`);
        process.exit(SKIP_STATUS);
    }
    const { chromium } = await import(
        pathToFileURL(join(options.tools, "node_modules", "playwright-core", "index.mjs")).href);
    try {
        await run(chromium);
        console.log(`passed: ${what}`);
    } catch (error) {
        console.error(`FAILED: ${error instanceof Failure ? error.message : error.stack}`);
        process.exitCode = 1;
    }
}
