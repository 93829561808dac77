"use strict";

// The host drives this page through window.vorlenta and hears back through its web engine's
// channel, WebView2's window.chrome.webview or WebKitGTK's "vorlenta" script message handler:
// "ready" once the page can take commands; "fscommand COMMAND ARGS" for each FSCommand the movie
// sends, both parts percent-encoded as UTF-8; and the keys and clicks that leave full screen
// ("keydown Escape", "keyup Escape", "dblclick"), which under WebView2 reach the page's engine in a
// process of its own and never pass the player's message loop; and the steps of a start: "startup
// page" and "startup engine" (early_start.js) as the page opens and once Ruffle's engine is
// compiled, then for each movie "startup movie" once its header is read and "startup frame" once
// its first frame shows.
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
        // Ruffle hands the movie's FSCommands to the page only with script access. The movie gets
        // no way into the page by it: ExternalInterface.call builds a function from the movie's
        // text, which the page's Content-Security-Policy forbids, as it forbids javascript: URLs.
        allowScriptAccess: true,
        splashScreen: false,
        unmuteOverlay: "hidden",
    };

    // The player element, the stage box of ours that holds it, and its API, taken before the movie
    // runs: a movie's ExternalInterface callbacks become methods of the element under names the
    // movie chooses, so the page calls nothing of the element's own once the movie has started.
    let player = null;
    let stage = null;
    let api = null;
    let drawn = false;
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

    function clear() {
        if (player !== null) {
            // Leaving the document destroys the Ruffle instance with everything it holds.
            stage.remove();
            player = null;
            stage = null;
            api = null;
        }
        drawn = false;
        fitStage();
    }

    // Ruffle draws a movie's first frame on the animation frame after its header is read; the
    // second one is sure to show it.
    function revealOnFirstFrame(starting) {
        requestAnimationFrame(() =>
            requestAnimationFrame(() => {
                if (starting !== player) {
                    return;
                }
                stage.classList.remove("starting");
                drawn = true;
                tellHost("startup frame");
                focusElement.call(starting);
            }));
    }

    function forwardCommand(from, command, args) {
        if (from !== player) {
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

    function load(url) {
        clear();
        const starting = window.RufflePlayer.newest().createPlayer();
        const startingApi = starting.ruffle();
        const box = document.createElement("div");
        box.className = "stage starting";
        box.appendChild(starting);
        starting.addEventListener("loadeddata", () => revealOnFirstFrame(starting));
        starting.addEventListener("loadedmetadata", () => {
            if (starting === player) {
                tellHost("startup movie");
                fitStage();
            }
        });
        startingApi.addFSCommandHandler((command, args) => forwardCommand(starting, command, args));
        player = starting;
        stage = box;
        api = startingApi;
        fitStage();
        document.body.appendChild(box);
        startingApi.load({ url, ...settings });
    }

    function stop() {
        if (api !== null) {
            api.suspend();
        }
    }

    function focus() {
        if (player !== null && drawn) {
            focusElement.call(player);
        }
    }

    // A hidden page shows nothing, so the backdrop behind the view is seen (player.css).
    function show(visible) {
        document.body.classList.toggle("hidden", !visible);
    }

    // Ruffle 0.6.0 takes its scale mode only when it loads a movie, so no scale is shown without a
    // restart by sizing the stage box to the stage, centred, over the movie's background colour.
    function fitStage() {
        const metadata = api !== null ? api.metadata : null;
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

    // Fixed: nothing on the page can swap the host's commands for others.
    Object.defineProperty(window, "vorlenta", {
        value: Object.freeze({ load, clear, stop, focus, show, scale, menu }),
    });
    document.addEventListener("DOMContentLoaded", () => tellHost("ready"));
})();
