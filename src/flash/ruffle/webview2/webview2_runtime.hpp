#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "flash/ruffle/webview2/webview2_interfaces.hpp"

namespace vorlenta {

// What to tell a user who has neither playback engine.
inline constexpr const char* NoPlaybackEngineMessage =
    "This movie needs the Microsoft Edge WebView2 Runtime, which is not installed on this "
    "computer (nor is the Shockwave Flash ActiveX control). Install the WebView2 Runtime from "
    "https://developer.microsoft.com/microsoft-edge/webview2/ and start the movie again.";

// The installed Evergreen WebView2 runtime, found as Microsoft's loader finds it, without that
// loader: the stable channel's entries under Software\Microsoft\EdgeUpdate, machine-wide (in the
// 32-bit view) and for this user, each naming a version folder whose
// EBWebView\<architecture>\EmbeddedBrowserWebView.dll creates environments.
class WebView2Runtime {
public:
    // The newest installed runtime whose DLL loads and exports the entry point; none when there
    // is no such runtime.
    static std::optional<WebView2Runtime> Find();

    // Starts creating an environment whose browser keeps its data in `userDataFolder`; the
    // handler hears the outcome later, through the message loop of this thread. Returns a
    // failure the runtime reports at once.
    HRESULT CreateEnvironment(
        const std::wstring& userDataFolder, ICoreWebView2EnvironmentOptions* options,
        ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) const;

private:
    explicit WebView2Runtime(CreateWebViewEnvironmentWithOptionsInternalFunction create)
        : create_(create) {}

    CreateWebViewEnvironmentWithOptionsInternalFunction create_;
};

}  // namespace vorlenta
