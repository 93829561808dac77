"use strict";

// The host drives this page through window.vorlenta and hears back through its web engine's
// channel, WebView2's window.chrome.webview or WebKitGTK's "vorlenta" script message handler:
// "ready" once the page can take commands; "fscommand COMMAND ARGS" for each FSCommand the movie
// sends, both parts percent-encoded as UTF-8; and the keys and clicks that leave full screen
// ("keydown Escape", "keyup Escape", "dblclick"), which under WebView2 reach the page's engine in a
// process of its own and never pass the player's message loop; and the steps of a start: "startup
// page" and "startup engine" (early_start.js) as the page opens and once Ruffle's engine is
// compiled, then for each movie "startup movie" once its header is read and "startup frame" once
// its first frame shows; and "failed REASON", percent-encoded as UTF-8, when Ruffle cannot load
// the movie or its engine instance dies while it is built; "link ADDRESS", percent-encoded as
// UTF-8, for each address the movie asks to open (getURL, navigateToURL).
(() => {
    const settings = {
        autoplay: "on",
        quality: "high",
        contextMenu: "on",
        menu: true,
        scale: "showAll",
        letterbox: "off",
        wmode: "window",
        allowFullscreen: false,
        allowNetworking: "all",
        // A movie's http: address stays http:, as in the projector: Ruffle would otherwise ask
        // every server for https: on the WebView2 page, whose origin is https:, and a server
        // without TLS would answer nothing.
        upgradeToHttps: false,
        // Ruffle hands the movie's FSCommands to the page only with script access. The movie gets
        // no way into the page by it: ExternalInterface.call builds a function from the movie's
        // text, which the page's Content-Security-Policy forbids, as it forbids javascript: URLs.
        allowScriptAccess: true,
        splashScreen: false,
        unmuteOverlay: "hidden",
        // Ruffle asks window.confirm before it opens a movie's link (confirmLink answers).
        openUrlMode: "confirm",
    };
    const renderers = ["wgpu-webgl", "webgl", "canvas"];
    // What the movie's maker packed with it (FlashVars, quality, scale...), over the settings
    // above, for every movie loaded after.
    let makerOptions = {};

    // One Ruffle player for the page's life, made by the first load, with the stage box of ours
    // that holds it, its API and its shadow root, all taken before a movie runs: a movie's
    // ExternalInterface callbacks become methods of the element under names the movie chooses, so
    // the page calls nothing of the element's own once a movie has started. Ruffle ties every
    // player it makes to the document with listeners of its own, so a player made per movie would
    // never be freed.
    let player = null;
    let stage = null;
    let api = null;
    let shadow = null;
    // Loads are counted: `shown` is the one the page is to show, 0 while it shows none, and
    // `engine` the one whose engine instance the player holds.
    let loads = 0;
    let shown = 0;
    let engine = 0;
    let drawn = false;
    // The last load whose failure the host has been told of: once for each.
    let failed = 0;
    // Each load waits for the one before: two at once in one player would leave an engine
    // instance that nothing destroys.
    let loading = Promise.resolve();
    // What the movie asked for with allowscale and showmenu; it holds for every movie loaded.
    let scaleMode = "showAll";
    let fullMenu = true;

    const focusElement = HTMLElement.prototype.focus;

    function tellHost(message) {
        if (window.chrome?.webview) {
            window.chrome.webview.postMessage(message);
        } else {
            window.webkit.messageHandlers.vorlenta.postMessage(message);
        }
    }

    // Ruffle draws each movie on a canvas of its own and leaves the old one's WebGL context, with
    // its drawing buffers, to the garbage collector, which seldom runs on a page this small: the
    // contexts of a few dozen restarts would pile up. Shrunk to a pixel, a context lets its
    // drawing buffers go at once; lost, the textures and buffers made in it.
    function releaseCanvases(canvases) {
        for (const canvas of canvases) {
            const context = canvas.getContext("webgl2") ?? canvas.getContext("webgl");
            canvas.width = 1;
            canvas.height = 1;
            context?.getExtension("WEBGL_lose_context")?.loseContext();
        }
    }

    // What a lost context still holds, and the rest of an engine instance that only script
    // objects keep, goes only when the garbage collector takes them, and WebKit's collector
    // counts them for next to nothing. It does count the memory of an array buffer: a few
    // short-lived ones make it collect before the next movie starts.
    function urgeCollection() {
        for (let i = 0; i < 8; ++i) {
            new ArrayBuffer(16 << 20);
        }
    }

    function clear() {
        if (shown !== 0) {
            const canvases = [...shadow.querySelectorAll("canvas")];
            // Leaving the document destroys the player's engine instance with the movie it holds.
            stage.remove();
            releaseCanvases(canvases);
            urgeCollection();
            shown = 0;
        }
        drawn = false;
        fitStage();
    }

    // Ruffle draws a movie's first frame on the animation frame after its header is read; the
    // second one is sure to show it.
    function revealOnFirstFrame() {
        const revealing = engine;
        requestAnimationFrame(() =>
            requestAnimationFrame(() => {
                if (revealing !== shown || revealing !== engine) {
                    return;
                }
                stage.classList.remove("starting");
                drawn = true;
                tellHost("startup frame");
                focusElement.call(player);
            }));
    }

    function forwardCommand(command, args) {
        if (engine !== shown) {
            return;
        }
        let message;
        try {
            message = `fscommand ${encodeURIComponent(String(command))} ` +
                encodeURIComponent(String(args));
        } catch (error) {
            // A string with half a surrogate pair spells no command.
            return;
        }
        tellHost(message);
    }

    // Ruffle shows its error panel instead of the movie and gives up on it; the host ends the
    // start at once rather than waiting for a frame that never comes.
    function reportFailure(failing, reason) {
        if (failing !== shown || failing === failed) {
            return;
        }
        failed = failing;
        let message;
        try {
            message = `failed ${encodeURIComponent(String(reason))}`;
        } catch (error) {
            message = "failed ";
        }
        tellHost(message);
    }

    function makePlayer() {
        player = window.RufflePlayer.newest().createPlayer();
        api = player.ruffle();
        shadow = player.shadowRoot;
        stage = document.createElement("div");
        stage.className = "stage";
        stage.appendChild(player);
        player.addEventListener("loadeddata", revealOnFirstFrame);
        player.addEventListener("loadedmetadata", () => {
            if (engine === shown) {
                tellHost("startup movie");
            }
            fitStage();
        });
        api.addFSCommandHandler(forwardCommand);
        new MutationObserver(() => {
            const body = shadow.getElementById("panic-body");
            if (body !== null) {
                // The panel's lines, one after the other.
                const lines = [];
                const walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT);
                while (walker.nextNode()) {
                    lines.push(walker.currentNode.textContent);
                }
                reportFailure(engine, lines.join(" ").replace(/\s+/g, " ").trim());
            }
        }).observe(shadow, { childList: true, subtree: true });
    }

    function load(url) {
        clear();
        if (player === null) {
            makePlayer();
        }
        const starting = ++loads;
        shown = starting;
        stage.classList.add("starting");
        fitStage();
        document.body.appendChild(stage);
        loading = loading.then(async () => {
            if (starting !== shown) {
                return;
            }
            engine = starting;
            await api.load({ url, ...settings, ...makerOptions, base: baseOf(url) });
            // Cleared while its engine was being built: it stays halted until the next load.
            if (starting !== shown) {
                api.suspend();
            }
        }).catch((error) => {
            console.error(error);
            reportFailure(starting, error?.message ?? error);
        });
    }

    function stop() {
        if (shown !== 0) {
            api.suspend();
        }
    }

    function focus() {
        if (drawn) {
            focusElement.call(player);
        }
    }

    // The host's choice of Ruffle's renderer, for the movies loaded after; any other name leaves
    // the choice to Ruffle.
    function renderer(name) {
        if (renderers.includes(name)) {
            settings.preferredRenderer = name;
        } else {
            delete settings.preferredRenderer;
        }
    }

    // Ruffle resolves a movie's relative addresses against the page, as Flash in a browser does,
    // unless it is given a base: the movie's own folder, as a projector had it, or the maker's
    // base taken from there.
    function baseOf(url) {
        const folder = new URL(".", new URL(url, document.baseURI));
        return new URL(makerOptions.base ?? ".", folder).href;
    }

    function options(given) {
        makerOptions = given;
    }

    // A hidden page shows nothing, so the backdrop behind the view is seen (player.css).
    function show(visible) {
        document.body.classList.toggle("hidden", !visible);
    }

    // Ruffle 0.6.0 takes its scale mode only when it loads a movie, so no scale is shown without a
    // restart by sizing the stage box to the stage, centred, over the movie's background colour.
    function fitStage() {
        const metadata = shown !== 0 && engine === shown ? api.metadata : null;
        const unscaled = scaleMode === "noScale" && metadata !== null;
        document.body.classList.toggle("unscaled", unscaled);
        document.body.style.backgroundColor = unscaled && metadata.backgroundColor
            ? metadata.backgroundColor : "";
        if (stage !== null) {
            stage.style.width = unscaled ? `${metadata.width}px` : "";
            stage.style.height = unscaled ? `${metadata.height}px` : "";
        }
    }

    function scale(mode) {
        scaleMode = mode === "noScale" ? "noScale" : "showAll";
        fitStage();
    }

    // Ruffle 0.6.0 builds its own menu items from the load option alone and cannot trim them
    // while a movie plays, so the trimmed menu is none at all: the right-click stops here.
    function menu(full) {
        fullMenu = full;
    }

    window.addEventListener("contextmenu", (event) => {
        if (!fullMenu) {
            event.preventDefault();
            event.stopPropagation();
        }
    }, true);

    // Heard before anything on the page could stop them, and left to go on as they were.
    for (const type of ["keydown", "keyup"]) {
        window.addEventListener(type, (event) => {
            if (event.key === "Escape") {
                tellHost(`${type} Escape`);
            }
        }, true);
    }
    window.addEventListener("dblclick", (event) => {
        if (event.button === 0) {
            tellHost("dblclick");
        }
    }, true);

    // Ruffle asks before it opens a movie's link, with these words before the address it resolved.
    // The page always says no, so that nothing the movie asks for navigates the page or opens a
    // window, and hands the address on: the host asks the user and opens it in the browser.
    // Ruffle's javascript: addresses skip the question and meet the Content-Security-Policy.
    const linkQuestion = "The SWF file wants to open the website ";
    function confirmLink(message) {
        const text = String(message);
        if (engine === shown && text.startsWith(linkQuestion)) {
            let report;
            try {
                report = `link ${encodeURIComponent(text.slice(linkQuestion.length))}`;
            } catch (error) {
                // Half a surrogate pair names no address.
                return false;
            }
            tellHost(report);
        }
        return false;
    }
    for (const [name, value] of [["confirm", confirmLink], ["open", () => null]]) {
        Object.defineProperty(window, name, { value, writable: false, configurable: false });
    }

    // Fixed: nothing on the page can swap the host's commands for others.
    Object.defineProperty(window, "vorlenta", {
        value: Object.freeze({ load, clear, stop, focus, show, scale, menu, renderer, options }),
    });
    document.addEventListener("DOMContentLoaded", () => tellHost("ready"));
})();
