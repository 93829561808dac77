"use strict";

// The movie's saves. Ruffle keeps a movie's SharedObjects in localStorage, and the page's engine
// keeps nothing of its own: the page has this stand-in for it instead, which holds the entries
// the host hands over before any movie starts (vorlentaSaves.handOver) and tells the host of
// every change: "save-set KEY VALUE", "save-remove KEY" and "save-clear", each part
// percent-encoded as UTF-8. A change that would take the saves past the host's cap is refused
// with a QuotaExceededError, as a full storage refuses it, so that the movie's flush() fails and
// what is saved stays; until the host hands the saves over, the cap is nothing.
(() => {
    const tellHost = (message) =>
        (window.chrome?.webview ?? window.webkit.messageHandlers.vorlenta).postMessage(message);

    const entries = new Map();
    let cap = 0;
    // Counted as the host counts its file: the bytes of each key and value, and 8 for their
    // lengths, within a frame of 16.
    const framing = 16;
    let size = framing;
    const encoder = new TextEncoder();
    const entrySize = (key, value) =>
        encoder.encode(key).length + encoder.encode(value).length + 8;

    function refuse(reason) {
        throw new DOMException(reason, "QuotaExceededError");
    }

    function setItem(name, text) {
        const key = String(name);
        const value = String(text);
        let message;
        try {
            message = `save-set ${encodeURIComponent(key)} ${encodeURIComponent(value)}`;
        } catch (error) {
            // Half a surrogate pair cannot be kept as text.
            refuse("the entry is not text that can be saved");
        }
        const before = entries.has(key) ? entrySize(key, entries.get(key)) : 0;
        const after = size - before + entrySize(key, value);
        if (after > cap) {
            refuse("the movie's saves are full");
        }
        entries.set(key, value);
        size = after;
        tellHost(message);
    }

    function removeItem(name) {
        const key = String(name);
        if (!entries.has(key)) {
            return;
        }
        size -= entrySize(key, entries.get(key));
        entries.delete(key);
        tellHost(`save-remove ${encodeURIComponent(key)}`);
    }

    function clear() {
        if (entries.size === 0) {
            return;
        }
        entries.clear();
        size = framing;
        tellHost("save-clear");
    }

    const methods = {
        getItem: (name) => entries.get(String(name)) ?? null,
        setItem,
        removeItem,
        clear,
        key: (index) => [...entries.keys()][index] ?? null,
    };

    // Ruffle reads and writes its entries as named properties (storage[key] = value), the rest of
    // the page through the methods: both reach the same entries.
    const storage = new Proxy(Object.create(null), {
        get(target, name) {
            if (typeof name !== "string") {
                return undefined;
            }
            if (name === "length") {
                return entries.size;
            }
            if (Object.hasOwn(methods, name)) {
                return methods[name];
            }
            return entries.get(name);
        },
        set(target, name, value) {
            if (typeof name === "string") {
                setItem(name, value);
            }
            return true;
        },
        deleteProperty(target, name) {
            if (typeof name === "string") {
                removeItem(name);
            }
            return true;
        },
        has: (target, name) => typeof name === "string" && entries.has(name),
        ownKeys: () => [...entries.keys()],
        getOwnPropertyDescriptor(target, name) {
            if (typeof name !== "string" || !entries.has(name)) {
                return undefined;
            }
            return { value: entries.get(name), writable: true, enumerable: true, configurable: true };
        },
        defineProperty: () => false,
    });
    Object.defineProperty(window, "localStorage", { value: storage, enumerable: true });

    // What was saved before, as the host keeps it: each key and value percent-encoded, one after
    // the other. It replaces whatever the page held, and is not reported back.
    function handOver(hostCap, encoded) {
        entries.clear();
        size = framing;
        cap = Number(hostCap);
        for (let i = 0; i + 1 < encoded.length; i += 2) {
            try {
                const key = decodeURIComponent(encoded[i]);
                const value = decodeURIComponent(encoded[i + 1]);
                entries.set(key, value);
                size += entrySize(key, value);
            } catch (error) {
                // Bytes that are not UTF-8 were never saved by a page; they are left out.
            }
        }
    }

    Object.defineProperty(window, "vorlentaSaves", { value: Object.freeze({ handOver }) });
})();
