// The page's requests off its origin, answered as the WebView2 host answers them (page_answer
// --network judges each, with the host's own code): forwarded to a loopback server started here,
// which sends no CORS header, or answered at once, a preflight or a refusal, so that they reach no
// server. The page makes them as the engine does for a movie, with fetch.
import { execFileSync, spawn } from "node:child_process";
import { createServer } from "node:http";
import { dirname, join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const VARIABLES = "fromVars=read%20by%20loadVariables";

export class LoopbackServer {
    constructor() {
        this.seen = [];
        this.server = createServer((request, response) => {
            const chunks = [];
            request.on("data", (chunk) => chunks.push(chunk));
            request.on("end", () => {
                const body = Buffer.concat(chunks).toString();
                this.seen.push(`${request.method} ${request.url}`);
                const answer = request.url === "/echo"
                    ? `answer=${encodeURIComponent(`${request.method} ${new URLSearchParams(body).get("question")}`)}`
                    : VARIABLES;
                response.writeHead(200, { "Content-Type": "text/plain" });
                response.end(answer);
            });
        });
    }

    async start() {
        await new Promise((resolve) => this.server.listen(0, "127.0.0.1", resolve));
        this.base = `http://127.0.0.1:${this.server.address().port}/`;
        return this;
    }

    close() {
        return new Promise((resolve) => this.server.close(resolve));
    }
}

function judged(answer, method, url, extra = []) {
    return JSON.parse(execFileSync(answer, ["--network", method, url, ...extra]).toString());
}

// A name for the loopback server that is no trustworthy origin to the page, as a server on the
// network is not: the host's own fetch finds it at 127.0.0.1.
export const SERVER_NAME = "scores.example";

// Answers a request off the page's origin as the host does.
export async function answerOffOrigin(route, answer) {
    const request = route.request();
    const verdict = judged(answer, request.method(), request.url());
    if (verdict.verdict === "refuse") {
        await route.fulfill({ status: 403, headers: verdict.headers, body: "" });
    } else if (verdict.verdict === "preflight") {
        await route.fulfill({ status: 204, headers: verdict.headers, body: "" });
    } else {
        const response = await route.fetch({ url: request.url().replace(SERVER_NAME, "127.0.0.1") });
        const body = await response.body();
        const type = response.headers()["content-type"] ?? "";
        const headers = judged(answer, request.method(), request.url(), [type, String(body.length)]).headers;
        await route.fulfill({ status: response.status(), headers, body });
    }
}

export async function checkNetworkReads(page, server, check) {
    const results = await page.evaluate(async (base) => {
        const read = async (url, init) => {
            try {
                const response = await fetch(url, init);
                return `${response.status} ${await response.text()}`;
            } catch (error) {
                return `failed ${error}`;
            }
        };
        const form = { "Content-Type": "application/x-www-form-urlencoded" };
        return {
            get: await read(`${base}vars.txt`),
            post: await read(`${base}echo`, { method: "POST", headers: form, body: "question=sent%20by%20POST" }),
            custom: await read(`${base}custom.txt`, { headers: { "X-Score": "42" } }),
            put: await read(`${base}refused`, { method: "PUT", body: "x" }),
            remove: await read(`${base}refused`, { method: "DELETE" }),
        };
    }, server.base);
    check(results.get === `200 ${VARIABLES}`, `the read got ${results.get}`);
    check(results.post === "200 answer=POST%20sent%20by%20POST", `the POST got ${results.post}`);
    check(results.custom === `200 ${VARIABLES}`, `the read with a header of its own got ${results.custom}`);
    check(!results.put.startsWith("200") && !results.remove.startsWith("200"),
        `a refused request was answered: ${results.put}, ${results.remove}`);
    check(JSON.stringify(server.seen) === JSON.stringify(["GET /vars.txt", "POST /echo", "GET /custom.txt"]),
        `the server was asked ${JSON.stringify(server.seen)}: a refused request or a preflight reached it`);
}

// The files the network movie reads, served by tests/support/serve_reader_files.py, which tells
// of each report the movie sends.
export class ReaderFiles {
    constructor(childMovie, folder) {
        const script = join(dirname(fileURLToPath(import.meta.url)), "..", "support", "serve_reader_files.py");
        this.process = spawn("python3", [script, childMovie, folder], { stdio: ["pipe", "pipe", "inherit"] });
        this.lines = [];
        createInterface({ input: this.process.stdout }).on("line", (line) => this.lines.push(line));
    }

    // The server's address under SERVER_NAME.
    get base() {
        return this.lines[0]?.replace("127.0.0.1", SERVER_NAME);
    }

    reports() {
        return this.lines.slice(1);
    }

    close() {
        this.process.stdin.end();
        return new Promise((resolve) => this.process.on("exit", resolve));
    }
}
