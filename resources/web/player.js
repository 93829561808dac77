"use strict";

// The host drives this page through window.vorlenta and hears back through its web engine's
// channel, WebView2's window.chrome.webview or WebKitGTK's "vorlenta" script message handler:
// "ready" once the page can take commands, and the keys and clicks that leave full screen
// ("keydown Escape", "keyup Escape", "dblclick"), which under WebView2 reach the page's engine
// in a process of its own and never pass the player's message loop.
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
        // The page offers the movie nothing to script, so the movie gets no way into it.
        allowScriptAccess: false,
        splashScreen: false,
        unmuteOverlay: "hidden",
    };

    let player = null;
    let drawn = false;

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
            player.remove();
            player = null;
        }
        drawn = false;
    }

    // Ruffle draws a movie's first frame on the animation frame after its header is read; the
    // second one is sure to show it.
    function revealOnFirstFrame(starting) {
        requestAnimationFrame(() =>
            requestAnimationFrame(() => {
                if (starting !== player) {
                    return;
                }
                starting.classList.remove("starting");
                drawn = true;
                starting.focus();
            }));
    }

    function load(url) {
        clear();
        const starting = window.RufflePlayer.newest().createPlayer();
        starting.classList.add("starting");
        starting.addEventListener("loadeddata", () => revealOnFirstFrame(starting));
        player = starting;
        document.body.appendChild(starting);
        starting.ruffle().load({ url, ...settings });
    }

    function stop() {
        if (player !== null) {
            player.ruffle().suspend();
        }
    }

    function focus() {
        if (player !== null && drawn) {
            player.focus();
        }
    }

    // A hidden page shows nothing, so the backdrop behind the view is seen (player.css).
    function show(visible) {
        document.body.classList.toggle("hidden", !visible);
    }

    window.vorlenta = { load, clear, stop, focus, show };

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
    document.addEventListener("DOMContentLoaded", () => tellHost("ready"));
})();
