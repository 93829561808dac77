#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "flash/ruffle/page_bundle.hpp"
#include "flash/ruffle/page_engine.hpp"
#include "flash/ruffle/page_server.hpp"
#include "flash/ruffle/ruffle_control.hpp"
#include "flash/ruffle/webview2/background_fetches.hpp"
#include "flash/ruffle/webview2/webview2_interfaces.hpp"
#include "flash/ruffle/webview2/webview2_runtime.hpp"
#include "movie/native_path.hpp"

namespace vorlenta {

// Where the Flash control is missing, the Ruffle control's page, the same as on Linux, in a
// WebView2 view over the movie area of `parent`. The engine fetches the page, Ruffle and the
// movie from PageOrigin, and this host answers from the program's own resources and the control's
// current movie; nothing else is served there. The page's other http(s) requests, a movie's
// reads, the host sends to their servers itself and answers with what came back.
class WebView2Host final : public PageEngine {
public:
    using EngineFailure = std::function<void(const std::string& utf8Message)>;

    // Attaches to `control`; nothing starts yet. onEngineFailure hears, through the message loop,
    // when the engine cannot start or stops.
    WebView2Host(const WebView2Runtime& runtime, HWND parent, const RECT& bounds,
                 RuffleControl& control, EngineFailure onEngineFailure);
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

    void RunScript(const std::string& script) override;
    // The engine brings back a page's process that ended by itself; this opens the page again.
    void RestartPage() override;
    void FocusView() override;

private:
    void OnEnvironment(HRESULT result, ICoreWebView2Environment* environment);
    void OnController(HRESULT result, ICoreWebView2Controller* controller);
    void Configure();
    void OpenPage();
    void Serve(ICoreWebView2WebResourceRequestedEventArgs* args);
    void AnswerFromNetwork(ICoreWebView2WebResourceRequestedEventArgs* args,
                           ICoreWebView2WebResourceRequest* request, std::wstring_view method,
                           const std::string& url);
    void RespondFromNetwork(ICoreWebView2WebResourceRequestedEventArgs* args,
                            const std::optional<NetworkAnswer>& answer) const;
    void Respond(ICoreWebView2WebResourceRequestedEventArgs* args, IStream* body, int status,
                 const std::wstring& reason, const std::wstring& headers) const;
    void Fail(const std::string& utf8Message);
    std::unique_ptr<InputFile> OpenMovie() const;

    const WebView2Runtime& runtime_;
    HWND parent_;
    RECT bounds_;
    RuffleControl& control_;
    EngineFailure onEngineFailure_;
    PageBundle files_;
    PageServer server_;
    BackgroundFetches fetches_;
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
