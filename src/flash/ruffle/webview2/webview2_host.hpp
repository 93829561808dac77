#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "flash/movie_command_handler.hpp"
#include "flash/playback_control.hpp"
#include "flash/ruffle/page_bundle.hpp"
#include "flash/ruffle/page_server.hpp"
#include "flash/ruffle/ruffle_page.hpp"
#include "flash/ruffle/webview2/webview2_interfaces.hpp"
#include "flash/ruffle/webview2/webview2_runtime.hpp"
#include "movie/native_path.hpp"

namespace vorlenta {

// ShockwaveFlash1 where the Flash control is missing: the Ruffle page, the same as on Linux, in a
// WebView2 view over the movie area of `parent`. The engine fetches the page, Ruffle and the
// movie from PageOrigin, and this host answers from the program's own resources and the current
// movie; nothing else is served. What the player asks before the page is ready waits for it.
class WebView2Host final : public PlaybackControl {
public:
    using EngineFailure = std::function<void(const std::string& utf8Message)>;

    // Nothing starts yet. onEngineFailure hears, through the message loop, when the engine cannot
    // start or stops; onShortcut the keys and clicks the page forwards, which reach the engine's
    // own process and never this program's message loop.
    WebView2Host(const WebView2Runtime& runtime, HWND parent, const RECT& bounds,
                 EngineFailure onEngineFailure, RufflePage::ShortcutHeard onShortcut);
    ~WebView2Host() override;
    WebView2Host(const WebView2Host&) = delete;
    WebView2Host& operator=(const WebView2Host&) = delete;

    // Starts the engine, whose browser keeps its data in `userDataFolder`. Environment and view
    // come later, through the message loop.
    void Start(const NativePath& userDataFolder);
    void SetBounds(const RECT& bounds);
    // Closes the view and lets the engine go, then waits a bounded time for its processes to end,
    // so that its user-data folder can be deleted after. The parent window must still exist.
    void Close() noexcept;
    // The movie's FSCommands, as the page reports them.
    void OnMovieCommand(MovieCommandHandler handler);

    void SetMovie(const NativePath& movie) override;
    void Stop() override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override;
    void Focus() override;
    void SetScaleMode(ScaleMode mode) override;
    void SetMenu(bool full) override;

private:
    void OnEnvironment(HRESULT result, ICoreWebView2Environment* environment);
    void OnController(HRESULT result, ICoreWebView2Controller* controller);
    void Configure();
    void Serve(ICoreWebView2WebResourceRequestedEventArgs* args) const;
    void Fail(const std::string& utf8Message);
    void RunOnPage(const std::string& script);
    std::optional<std::vector<std::byte>> ReadMovie() const;

    const WebView2Runtime& runtime_;
    HWND parent_;
    RECT bounds_;
    EngineFailure onEngineFailure_;
    PageBundle files_;
    PageServer server_;
    RufflePage page_;
    // Cleared when the host closes, so that a callback still on its way finds nobody.
    std::shared_ptr<WebView2Host*> self_;
    Microsoft::WRL::ComPtr<ICoreWebView2Environment> environment_;
    Microsoft::WRL::ComPtr<ICoreWebView2Controller> controller_;
    Microsoft::WRL::ComPtr<ICoreWebView2> webView_;
    bool navigated_ = false;
    bool focusWanted_ = false;
    bool started_ = false;
};

}  // namespace vorlenta
