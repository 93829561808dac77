/*
 * Runs the movie's page in a WebView2 view and answers the requests that page makes. Start asks
 * for an environment, its callback asks for a controller, and that one's callback restricts the
 * view, hooks its events and opens the page. Requests on the page's own origin are answered by the
 * page server; other http and https requests are judged and, when let through, fetched in the
 * background. Callbacks that need the host reach it through a shared pointer, which Close sets to
 * null so that late ones find it gone. Failures are told through onEngineFailure_.
 */
#include "flash/ruffle/webview2/webview2_host.hpp"

#include <tlhelp32.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flash/ruffle/network_request.hpp"
#include "flash/ruffle/webview2/background_fetches.hpp"
#include "flash/ruffle/webview2/com_callback.hpp"
#include "flash/ruffle/webview2/environment_options.hpp"
#include "flash/ruffle/webview2/network_fetch.hpp"
#include "flash/ruffle/webview2/page_bundle_resource.hpp"
#include "flash/ruffle/webview2/response_stream.hpp"
#include "movie/failure.hpp"
#include "movie/hex_code.hpp"
#include "movie/input_file.hpp"
#include "movie/wide_text_win32.hpp"

namespace vorlenta {
namespace {

using Microsoft::WRL::ComPtr;

// How long closing waits for the engine's processes to let go of its user-data folder.
constexpr ULONGLONG ProcessExitTimeoutMs = 10000;

using EnvironmentCompleted = ComCallback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                         HRESULT, ICoreWebView2Environment*>;
using ControllerCompleted = ComCallback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                        HRESULT, ICoreWebView2Controller*>;
using NavigationStarting = ComCallback<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                                       ICoreWebView2NavigationStartingEventArgs*>;
using NavigationCompleted = ComCallback<ICoreWebView2NavigationCompletedEventHandler,
                                        ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*>;
using NewWindowRequested = ComCallback<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                                       ICoreWebView2NewWindowRequestedEventArgs*>;
using WebMessageReceived = ComCallback<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                       ICoreWebView2WebMessageReceivedEventArgs*>;
using WebResourceRequested =
    ComCallback<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                ICoreWebView2WebResourceRequestedEventArgs*>;
using ProcessFailed = ComCallback<ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*,
                                  ICoreWebView2ProcessFailedEventArgs*>;

// A string the engine allocated for us, freed with CoTaskMemFree.
class EngineString {
public:
    EngineString() = default;
    ~EngineString() { CoTaskMemFree(text_); }
    EngineString(const EngineString&) = delete;
    EngineString& operator=(const EngineString&) = delete;
    // For one call per object: a second would overwrite the pointer and the first string would
    // never be freed.
    LPWSTR* Out() { return &text_; }
    std::wstring_view View() const { return text_ != nullptr ? text_ : L""; }

private:
    LPWSTR text_ = nullptr;
};

// `what` comes without its full stop, since the code in brackets and the stop are added here.
std::string WithResult(const char* what, HRESULT result) {
    return std::string(what) + " (HRESULT " + HexCode(static_cast<std::uint32_t>(result)) + ").";
}

// The processes this one started, and theirs: the engine's browser and its helpers; null for one
// that is gone before it could be opened.
std::vector<HANDLE> OpenEngineProcesses() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return {};
    // Process and parent, one after the other: a vector of pairs would be one more vector's
    // code in every stub.
    std::vector<DWORD> all;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the structure's size is filled in first.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        all.push_back(entry.th32ProcessID);
        all.push_back(entry.th32ParentProcessID);
    }
    CloseHandle(snapshot);
    std::vector<DWORD> family{GetCurrentProcessId()};
    // The list grows while it is walked, so that children of children are found too, and an index
    // stays valid where an iterator would not. With this process 10 and the pairs (20, 10) and
    // (30, 20), the family goes from 10 to 10, 20 and then 10, 20, 30.
    for (std::size_t i = 0; i < family.size(); ++i) {
        for (std::size_t at = 0; at + 1 < all.size(); at += 2) {
            // A process listed as its own parent is left out, or it would be added again without
            // end.
            if (all[at + 1] == family[i] && all[at] != family[i]) family.push_back(all[at]);
        }
    }
    // Sized at once rather than grown: growing would be one more vector's code in every stub.
    std::vector<HANDLE> processes(family.size() - 1);
    // Starts at 1 because the first of the family is this process, which must not wait for itself.
    // SYNCHRONIZE is the only right that waiting needs.
    for (std::size_t i = 1; i < family.size(); ++i) {
        processes[i - 1] = OpenProcess(SYNCHRONIZE, FALSE, family[i]);
    }
    return processes;
}

// Waits until the processes end or the time is up; a process that sends this thread a message
// while it goes is answered meanwhile.
void WaitForExit(const std::vector<HANDLE>& processes) {
    // One deadline for the whole list, not one for each process, so closing is held up for about
    // ten seconds at the most.
    const ULONGLONG deadline = GetTickCount64() + ProcessExitTimeoutMs;
    for (HANDLE process : processes) {
        while (process != nullptr) {
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline) return;
            const DWORD woke = MsgWaitForMultipleObjectsEx(
                1, &process, static_cast<DWORD>(deadline - now), QS_SENDMESSAGE, 0);
            // WAIT_OBJECT_0 + 1 means that a sent message is waiting, so this process is waited
            // for again after it is handled. Any other result moves on to the next process; after
            // a timeout the deadline check then returns.
            if (woke != WAIT_OBJECT_0 + 1) break;
            MSG message;
            // Looking at the queue is enough to have waiting sent messages delivered, and posted
            // ones stay in it. Without this, a process that waits for this thread's reply could
            // not end while this thread waits for it.
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
}

// A step of setting the view up that failed: the page must not open without it, since it could
// then run unrestricted.
// The page's files and the movie come from the private origin, and only from there.
bool IsOnPageOrigin(std::string_view url) {
    // The origin must be followed by a slash or by nothing; otherwise a longer host name that
    // merely begins with the same characters would count as the page's own.
    return url.starts_with(PageOrigin) &&
           (url.size() == PageOrigin.size() || url[PageOrigin.size()] == '/');
}

// Check(result, "put_Bounds") ends here as "... cannot be set up: put_Bounds failed (HRESULT
// ...)." The exception goes up through Configure to OnController, which reports it.
[[noreturn]] void CannotSetUp(const char* operation, HRESULT result) {
    std::string what = "The web engine that plays the movie cannot be set up: ";
    what += operation;
    what += " failed";
    throw Failure(WithResult(what.c_str(), result));
}

void Check(HRESULT result, const char* operation) {
    if (FAILED(result)) CannotSetUp(operation, result);
}

}  // namespace

// Only makes the host known to the control; no engine runs until Start. The page server opens the
// movie through OpenMovie, so it gets the movie the control has at that moment.
WebView2Host::WebView2Host(const WebView2Runtime& runtime, HWND parent, const RECT& bounds,
                           RuffleControl& control, EngineFailure onEngineFailure)
    : runtime_(runtime),
      parent_(parent),
      bounds_(bounds),
      control_(control),
      onEngineFailure_(std::move(onEngineFailure)),
      files_(PageBundleResource()),
      server_(
          files_, [this] { return OpenMovie(); }, control_.Content()),
      self_(std::make_shared<WebView2Host*>(this)) {
    control_.Attach(*this);
}

WebView2Host::~WebView2Host() {
    // Does nothing more when Close was called before.
    Close();
}

void WebView2Host::Start(const NativePath& userDataFolder) {
    // Set before the engine is asked for, so that Close looks for its processes even when the
    // start went wrong halfway.
    started_ = true;
    // The callback holds a share of this pointer rather than `this`, because it may be called
    // after the host is destroyed; it then reads null and leaves the host alone.
    std::shared_ptr<WebView2Host*> self = self_;
    const ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> completed =
        EnvironmentCompleted::Make([self](HRESULT result, ICoreWebView2Environment* environment) {
            if (*self != nullptr) (*self)->OnEnvironment(result, environment);
            return S_OK;
        });
    const HRESULT started = runtime_.CreateEnvironment(
        userDataFolder, PlayerEnvironmentOptions().Get(), completed.Get());
    // A refusal at once is reported here; what goes wrong later comes to OnEnvironment.
    if (FAILED(started)) {
        Fail(
            WithResult("The web engine that plays the movie (Microsoft Edge WebView2) cannot "
                       "start",
                       started));
    }
}

// The second step of the start. A success that brings no environment counts as a failure too, and
// is reported as E_POINTER because its own result would read as success.
void WebView2Host::OnEnvironment(HRESULT result, ICoreWebView2Environment* environment) {
    if (FAILED(result) || environment == nullptr) {
        Fail(
            WithResult("The web engine that plays the movie (Microsoft Edge WebView2) cannot "
                       "start",
                       FAILED(result) ? result : E_POINTER));
        return;
    }
    environment_ = environment;
    std::shared_ptr<WebView2Host*> self = self_;
    const HRESULT asked = environment_->CreateCoreWebView2Controller(
        parent_,
        ControllerCompleted::Make([self](HRESULT result, ICoreWebView2Controller* controller) {
            if (*self != nullptr) {
                (*self)->OnController(result, controller);
            } else if (controller != nullptr) {
                // The player closed while the view was on its way.
                controller->Close();
            }
            return S_OK;
        }).Get());
    // Covers only a request that was refused at once; the view itself, or its failure, comes to
    // OnController.
    if (FAILED(asked)) {
        Fail(WithResult("The web engine that plays the movie cannot open its view", asked));
    }
}

void WebView2Host::OnController(HRESULT result, ICoreWebView2Controller* controller) {
    if (FAILED(result) || controller == nullptr) {
        Fail(WithResult("The web engine that plays the movie cannot open its view",
                        FAILED(result) ? result : E_POINTER));
        return;
    }
    // Kept before anything else is tried, so that Close can shut the controller down even if a
    // later step fails.
    controller_ = controller;
    if (FAILED(controller_->get_CoreWebView2(&webView_)) || webView_ == nullptr) {
        Fail("The web engine that plays the movie cannot open its view.");
        return;
    }
    // Called from the engine's callback, through which no exception may pass, so a failed step
    // becomes a reported failure and the page is never opened.
    try {
        Configure();
    } catch (const std::exception& error) {
        Fail(error.what());
    }
}

// Works in a fixed order: settings, then event handlers, then request filters, and the page last.
// A required step that fails throws and so leaves the page unopened.
void WebView2Host::Configure() {
    ComPtr<ICoreWebView2Settings> settings;
    Check(webView_->get_Settings(&settings), "get_Settings");
    if (settings == nullptr) CannotSetUp("get_Settings", E_POINTER);
    Check(settings->put_AreDevToolsEnabled(FALSE), "put_AreDevToolsEnabled");
    Check(settings->put_AreDefaultContextMenusEnabled(FALSE), "put_AreDefaultContextMenusEnabled");
    Check(settings->put_AreHostObjectsAllowed(FALSE), "put_AreHostObjectsAllowed");
    Check(settings->put_IsZoomControlEnabled(FALSE), "put_IsZoomControlEnabled");
    Check(settings->put_IsStatusBarEnabled(FALSE), "put_IsStatusBarEnabled");
    // Reload, find, print and the like have no place in a player; older engines lack it.
    ComPtr<ICoreWebView2Settings3> keys;
    // An engine without this interface is accepted as it is, but one that has it must also take
    // the setting, or the setup fails.
    if (SUCCEEDED(settings->QueryInterface(ICoreWebView2Settings3::Iid,
                                           reinterpret_cast<void**>(keys.GetAddressOf()))) &&
        keys) {
        Check(keys->put_AreBrowserAcceleratorKeysEnabled(FALSE),
              "put_AreBrowserAcceleratorKeysEnabled");
    }
    // Transparent: with no movie, or before a movie's first frame, the backdrop behind shows.
    ComPtr<ICoreWebView2Controller2> background;
    if (SUCCEEDED(controller_->QueryInterface(
            ICoreWebView2Controller2::Iid, reinterpret_cast<void**>(background.GetAddressOf()))) &&
        background) {
        Check(background->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{0, 0, 0, 0}),
              "put_DefaultBackgroundColor");
    }
    Check(controller_->put_Bounds(bounds_), "put_Bounds");

    std::shared_ptr<WebView2Host*> self = self_;
    // Each registration overwrites the token, and none is kept: the handlers are never removed one
    // by one.
    EventRegistrationToken token{};
    // The page stays where it is: it is opened once, and the movie may neither navigate it away,
    // nor reload it, nor open windows.
    Check(webView_->add_NavigationStarting(
              NavigationStarting::Make([self](ICoreWebView2*,
                                              ICoreWebView2NavigationStartingEventArgs* args) {
                  WebView2Host* host = *self;
                  EngineString uri;
                  args->get_Uri(uri.Out());
                  // Lets through the first navigation, and only to the page's address. The flag is
                  // set whatever the outcome, so a reload of the same address is cancelled too,
                  // until RestartPage clears it. An address that could not be read is empty and
                  // does not match.
                  const bool allowed = host != nullptr && !host->navigated_ &&
                                       uri.View() == WideFromUtf8(PageAddress);
                  if (host != nullptr) host->navigated_ = true;
                  args->put_Cancel(allowed ? FALSE : TRUE);
                  return S_OK;
              }).Get(),
              &token),
          "add_NavigationStarting");
    Check(webView_->add_NewWindowRequested(
              NewWindowRequested::Make([](ICoreWebView2*,
                                          ICoreWebView2NewWindowRequestedEventArgs* args) {
                  // Marked as handled with no window supplied, so the engine opens none of its
                  // own.
                  args->put_Handled(TRUE);
                  return S_OK;
              }).Get(),
              &token),
          "add_NewWindowRequested");
    Check(webView_->add_NavigationCompleted(
              NavigationCompleted::Make([self](ICoreWebView2*,
                                               ICoreWebView2NavigationCompletedEventArgs* args) {
                  WebView2Host* host = *self;
                  BOOL success = FALSE;
                  args->get_IsSuccess(&success);
                  // Counts only until the control is ready. After that the player's page is
                  // running, and a navigation cancelled by the handler above, which also completes
                  // without success, must not be taken for a broken engine.
                  if (host != nullptr && !success && !host->control_.IsReady()) {
                      host->Fail("The web engine could not open the player.");
                  }
                  return S_OK;
              }).Get(),
              &token),
          "add_NavigationCompleted");
    Check(
        webView_->add_ProcessFailed(
            ProcessFailed::Make([self](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
                COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
                args->get_ProcessFailedKind(&kind);
                // Other helpers (GPU, utilities) the engine brings back by itself.
                if (*self != nullptr &&
                    (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED ||
                     kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED)) {
                    (*self)->Fail("The web engine that plays the movie stopped unexpectedly.");
                }
                return S_OK;
            }).Get(),
            &token),
        "add_ProcessFailed");
    Check(
        webView_->add_WebMessageReceived(
            WebMessageReceived::Make([self](ICoreWebView2*,
                                            ICoreWebView2WebMessageReceivedEventArgs* args) {
                EngineString message;
                // A message that is not a string makes this call fail and is dropped.
                if (*self != nullptr && SUCCEEDED(args->TryGetWebMessageAsString(message.Out()))) {
                    (*self)->control_.Receive(Utf8FromWide(message.View()));
                }
                return S_OK;
            }).Get(),
            &token),
        "add_WebMessageReceived");
    Check(webView_->add_WebResourceRequested(
              WebResourceRequested::Make([self](ICoreWebView2*,
                                                ICoreWebView2WebResourceRequestedEventArgs* args) {
                  if (*self == nullptr) return S_OK;
                  // Serving may throw, for instance when the movie's file cannot be read, and the
                  // exception must stop here rather than enter the engine.
                  try {
                      (*self)->Serve(args);
                  } catch (const std::exception& error) {
                      (*self)->Fail(error.what());
                  }
                  return S_OK;
              }).Get(),
              &token),
          "add_WebResourceRequested");
    // The engine raises WebResourceRequested only for addresses that match a filter, so without
    // these the handler above would hear nothing.
    const std::wstring everything = WideFromUtf8(PageOrigin) + L"/*";
    Check(webView_->AddWebResourceRequestedFilter(everything.c_str(),
                                                  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
          "AddWebResourceRequestedFilter");
    // Every other http(s) request the page makes is the host's to answer too: it fetches what a
    // movie reads itself, since the engine would hold back an ordinary server's answer for want
    // of CORS headers, and web security stays on for everything else.
    for (const wchar_t* scheme : {L"http://*", L"https://*"}) {
        Check(
            webView_->AddWebResourceRequestedFilter(scheme, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL),
            "AddWebResourceRequestedFilter");
    }

    // Comes after every handler and filter, because the navigation check and the answers to the
    // page's first requests must already be in place.
    OpenPage();
    // The player gave the movie the keys before the view was there to take them.
    if (focusWanted_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

// Splits the requests by origin: those of the page go to the page server and are answered before
// this returns, the others go to AnswerFromNetwork, which may answer later.
void WebView2Host::Serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    if (FAILED(args->get_Request(&request)) || request == nullptr) return;
    EngineString uri;
    EngineString method;
    request->get_Uri(uri.Out());
    request->get_Method(method.Out());
    const std::string url = Utf8FromWide(uri.View());
    if (!IsOnPageOrigin(url)) {
        AnswerFromNetwork(args, request.Get(), method.View(), url);
        return;
    }
    PageResponse answer = server_.Answer(Utf8FromWide(method.View()), url);

    // The engine reads the body from the stream's position, which a new stream has at 0.
    ComPtr<IStream> body;
    // An answer with neither bytes nor a movie is given a null stream, which stands for no body.
    if (!answer.body.empty() || answer.movie) body = ResponseStream(answer);
    Respond(args, body.Get(), answer.status, WideFromUtf8(answer.reason),
            WideFromUtf8(answer.HeaderLines()));
}

// The page reads any server's answer, as a projector's movie did: the host fetches it, and answers
// the page with its body and only the headers the page needs. What the host refuses, or answers
// itself, reaches no server.
void WebView2Host::AnswerFromNetwork(ICoreWebView2WebResourceRequestedEventArgs* args,
                                     ICoreWebView2WebResourceRequest* request,
                                     std::wstring_view method, const std::string& url) {
    const std::string narrowMethod = Utf8FromWide(method);
    switch (JudgeNetworkRequest(narrowMethod, url)) {
        case NetworkVerdict::Refuse:
            Respond(args, nullptr, 403, L"Forbidden", L"Cache-Control: no-store");
            return;
        case NetworkVerdict::AnswerPreflight:
            Respond(args, nullptr, 204, L"No Content", WideFromUtf8(PreflightAnswerHeaders()));
            return;
        case NetworkVerdict::Forward:
            break;
    }
    // The request's body is copied whole before the fetch starts, so the worker thread has bytes
    // of its own and does not touch the engine's stream.
    std::vector<std::byte> sent;
    ComPtr<IStream> content;
    if (SUCCEEDED(request->get_Content(&content)) && content != nullptr) {
        std::byte piece[16384];
        ULONG got = 0;
        // A read at the end may still count as a success, so it is `got` that ends the loop: 40000
        // bytes come as 16384, 16384 and 7232, then 0.
        while (SUCCEEDED(content->Read(piece, sizeof piece, &got)) && got > 0) {
            sent.insert(sent.end(), piece, piece + got);
        }
    }
    std::wstring contentType;
    ComPtr<ICoreWebView2HttpRequestHeaders> headers;
    if (SUCCEEDED(request->get_Headers(&headers)) && headers != nullptr) {
        EngineString value;
        // Without the header contentType stays empty, and FetchFromNetwork then sends none.
        if (SUCCEEDED(headers->GetHeader(L"Content-Type", value.Out()))) {
            contentType = value.View();
        }
    }
    // The engine waits for the answer while the window goes on.
    ComPtr<ICoreWebView2Deferral> deferral;
    // Without a deferral the engine takes the event as finished when the handler returns, too
    // early for a fetch, so the page is told of a failure at once.
    if (FAILED(args->GetDeferral(&deferral)) || deferral == nullptr) {
        RespondFromNetwork(args, std::nullopt);
        return;
    }
    std::shared_ptr<WebView2Host*> self = self_;
    // Holds a reference to the event's arguments, which would otherwise be gone by the time the
    // answer comes.
    const ComPtr<ICoreWebView2WebResourceRequestedEventArgs> waiting(args);
    // Taking the address without a check counts on JudgeNetworkRequest forwarding only addresses
    // that parse. The callback also runs when no thread can be started, at once and with nullopt,
    // so the page still gets its 502.
    fetches_.Start(*ParseNetworkAddress(url), std::wstring(method), std::move(sent),
                   std::move(contentType),
                   [self, waiting, deferral](std::optional<NetworkAnswer> answer) {
                       if (*self != nullptr) (*self)->RespondFromNetwork(waiting.Get(), answer);
                       // Completed even when the host is gone, since the engine keeps the request
                       // waiting until then.
                       deferral->Complete();
                   });
}

// A fetch that brought no answer becomes a 502, while a server's own error, such as 404, goes to
// the page with its status and body.
void WebView2Host::RespondFromNetwork(ICoreWebView2WebResourceRequestedEventArgs* args,
                                      const std::optional<NetworkAnswer>& answer) const {
    if (!answer) {
        Respond(args, nullptr, 502, L"Bad Gateway", L"Cache-Control: no-store");
        return;
    }
    Respond(args, answer->body.Get(), answer->status, answer->reason,
            WideFromUtf8(NetworkAnswerHeaders(answer->contentType, answer->length)));
}

// Needs environment_, which is there before the view can make a request. Close releases it only
// after clearing the shared pointer, so the callbacks no longer get this far.
void WebView2Host::Respond(ICoreWebView2WebResourceRequestedEventArgs* args, IStream* body,
                           int status, const std::wstring& reason,
                           const std::wstring& headers) const {
    ComPtr<ICoreWebView2WebResourceResponse> response;
    const HRESULT made = environment_->CreateWebResourceResponse(body, status, reason.c_str(),
                                                                 headers.c_str(), &response);
    if (SUCCEEDED(made)) args->put_Response(response.Get());
}

// Opens the file anew on each call, so each answer owns its own InputFile; null when the control
// has no movie.
std::unique_ptr<InputFile> WebView2Host::OpenMovie() const {
    if (control_.Movie().empty()) return nullptr;
    return std::make_unique<InputFile>(control_.Movie());
}

void WebView2Host::Fail(const std::string& utf8Message) {
    if (onEngineFailure_) onEngineFailure_(utf8Message);
}

// A script that comes before the view exists or after Close is dropped, not kept for later.
void WebView2Host::RunScript(const std::string& script) {
    if (webView_) webView_->ExecuteScript(WideFromUtf8(script).c_str(), nullptr);
}

void WebView2Host::SetBounds(const RECT& bounds) {
    // Remembered even without a view, because Configure applies the latest bounds once there is
    // one.
    bounds_ = bounds;
    if (controller_) controller_->put_Bounds(bounds);
}

// Lets go of the engine in order, and a second call returns at once. The shared pointer is cleared
// first, since callbacks may still arrive while the view closes or while the wait below handles
// sent messages, and they must find no host.
void WebView2Host::Close() noexcept {
    if (*self_ == nullptr) return;
    *self_ = nullptr;
    control_.Detach();
    if (controller_) controller_->Close();
    webView_.Reset();
    controller_.Reset();
    environment_.Reset();
    // Without a start there is no engine to wait for, and this process's other children are left
    // alone.
    if (!started_) return;
    // Listed after the view was closed, so these are the processes that have not gone yet. An
    // entry may be null, which both the wait and the loop below pass over.
    const std::vector<HANDLE> processes = OpenEngineProcesses();
    WaitForExit(processes);
    for (HANDLE process : processes) {
        if (process != nullptr) CloseHandle(process);
    }
}

// Expects navigated_ to be false, or the NavigationStarting handler cancels the load. Navigate
// reports only a refusal at once; a load that fails later is heard in NavigationCompleted.
void WebView2Host::OpenPage() {
    const HRESULT opened = webView_->Navigate(WideFromUtf8(PageAddress).c_str());
    if (FAILED(opened)) Fail(WithResult("The web engine could not open the player", opened));
}

void WebView2Host::RestartPage() {
    if (!webView_) return;
    // Allows exactly one more navigation to the page's address, the one started next.
    navigated_ = false;
    OpenPage();
}

void WebView2Host::FocusView() {
    if (controller_) {
        controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    } else {
        // Kept for Configure, which moves the focus after it has opened the page.
        focusWanted_ = true;
    }
}

}  // namespace vorlenta
