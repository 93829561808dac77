// What the page tests share: a failure that names what went wrong, and a wait that polls for a
// state with a deadline instead of sleeping a fixed time.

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
