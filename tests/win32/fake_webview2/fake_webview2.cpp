// A stand-in for the WebView2 runtime's EmbeddedBrowserWebView.dll, installed in a throw-away
// Wine prefix where the player finds the real one. It runs no web engine: it acts the page out
// as player.js would, asking the player's WebResourceRequested handler for every file the page
// names (index.html, what it references, then Ruffle's files and the movie when the page is told
// to load one), and logs every call, one line each, in the file named by FAKE_WEBVIEW2_LOG. As in
// the real runtime, events reach the player through its own thread's message loop, while the
// view's window has a thread and message loop of its own, so that its keys and clicks never pass
// the player's loop: Escape and double-clicks on it become the messages the page forwards.
// FAKE_WEBVIEW2_FAIL="environment 0x8007000E" (or "controller ...", or a setting's or
// registration's method: "put_AreDevToolsEnabled ...", "add_NavigationStarting ...",
// "AddWebResourceRequestedFilter ...") makes that step fail. For each answer with a body it logs
// how much more memory the process held once the player had answered, before the body was read.
// FAKE_WEBVIEW2_MOVIE_POSTS holds messages, one a line, that the page posts once a movie is loaded,
// each from the loop on its own, as a movie's links reach the page ("link ADDRESS").
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "flash/ruffle/webview2/webview2_interfaces.hpp"

namespace {

// Set in DllMain before the window classes are registered. Browser also uses it to find the folder
// this library was loaded from.
HINSTANCE module = nullptr;
constexpr wchar_t QueueClass[] = L"FakeWebView2Queue";
constexpr wchar_t ViewClass[] = L"FakeWebView2View";
// Posted to the queue window. Its lParam is a pointer to a task on the heap, which whoever handles
// the message must delete.
constexpr UINT RunTask = WM_APP + 1;
// Posted to the view's thread rather than to a window, so it carries no window handle. It says
// only that something has changed; the new state is in the View object.
constexpr UINT ApplyViewState = WM_APP + 2;
// The page's files are asked for as this address, a slash and the file's name, so the player's
// filter has to cover it.
constexpr const char* Origin = "https://vorlenta.invalid";
constexpr COLORREF PageColour = RGB(0, 160, 0);

// The length is passed explicitly, so the text need not end in a zero and none is added. The view
// cannot be made from a null pointer, so callers replace a null string with L"" first.
std::string Utf8(std::wstring_view text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                        nullptr, nullptr);
    return narrow;
}

std::wstring Wide(std::string_view text) {
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// Gives an empty string for a variable that is unset, empty or too long. For the last, the call
// returns the size needed, 2048 or more, so 2047 characters is the longest value that gets
// through.
std::wstring Environment(const wchar_t* name) {
    wchar_t value[2048];
    const DWORD length = GetEnvironmentVariableW(name, value, 2048);
    return length > 0 && length < 2048 ? std::wstring(value, length) : std::wstring();
}

// Called from the player's thread and from the view's. Each call opens the file, appends its line
// in a single write and closes it again, so the two threads share no handle and need no lock here.
void Log(const std::string& line) {
    const std::wstring path = Environment(L"FAKE_WEBVIEW2_LOG");
    if (path.empty()) return;
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::string Hex(HRESULT result) {
    char text[16];
    // Ten characters and the zero, which fit the buffer: E_OUTOFMEMORY prints as "0x8007000E".
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
    return text;
}

// The failure FAKE_WEBVIEW2_FAIL asks of a step, if any.
std::optional<HRESULT> FailureOf(const std::string& step) {
    const std::string wanted = Utf8(Environment(L"FAKE_WEBVIEW2_FAIL"));
    // The space belongs to the prefix, so that a step whose name merely begins another's does not
    // match it. For "controller 0x8007000E" the step "controller" matches and the rest is the
    // number.
    const std::string prefix = step + " ";
    if (!wanted.starts_with(prefix)) return std::nullopt;
    // Read as unsigned because failure codes have the top bit set and do not fit a signed 32-bit
    // long. Base 16 accepts the leading 0x. Text that is not a number would throw here.
    return static_cast<HRESULT>(std::stoul(wanted.substr(prefix.size()), nullptr, 16));
}

// Runs tasks on the thread that created the environment, through its message loop, as the
// runtime raises its events and completes its calls.
HWND queue = nullptr;

// Copies the task to the heap and returns at once; QueueProc runs and deletes it later. Tasks run
// in the order they were posted, on the thread that owns the queue window, whichever thread posted
// them. A task that uses an object must hold a reference on it, since the poster may be gone by
// then.
void Post(std::function<void()> task) {
    PostMessageW(queue, RunTask, 0, reinterpret_cast<LPARAM>(new std::function<void()>(task)));
}

LRESULT CALLBACK QueueProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == RunTask) {
        // The message owned the task, so it is deleted here once it has run. A task may post
        // others or run a message loop, and then this procedure is entered again before the first
        // call is over.
        auto* task = reinterpret_cast<std::function<void()>*>(lParam);
        (*task)();
        delete task;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The reference count shared by most of the COM classes here. It starts at 1 for whoever creates
// the object, and the count is returned from a local because the object may just have deleted
// itself.
#define FAKE_REFERENCE_COUNT                                  \
    ULONG STDMETHODCALLTYPE AddRef() override {               \
        return InterlockedIncrement(&references_);            \
    }                                                         \
    ULONG STDMETHODCALLTYPE Release() override {              \
        const LONG left = InterlockedDecrement(&references_); \
        if (left == 0) delete this;                           \
        return static_cast<ULONG>(left);                      \
    }                                                         \
    LONG references_ = 1;

// For a class with a single interface, named in the argument, whose Iid it compares. As COM asks,
// a pointer that is handed out carries a reference, and a refused one is set to null.
#define FAKE_IUNKNOWN(Interface)                                                   \
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override { \
        if (iid == IID_IUnknown || iid == Interface::Iid) {                        \
            *object = static_cast<Interface*>(this);                               \
            AddRef();                                                              \
            return S_OK;                                                           \
        }                                                                          \
        *object = nullptr;                                                         \
        return E_NOINTERFACE;                                                      \
    }                                                                              \
    FAKE_REFERENCE_COUNT

// Also answers for the interface it extends.
#define FAKE_IUNKNOWN_OF(Interface, Base)                                          \
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override { \
        if (iid == IID_IUnknown || iid == Interface::Iid || iid == Base::Iid) {    \
            *object = static_cast<Interface*>(this);                               \
            AddRef();                                                              \
            return S_OK;                                                           \
        }                                                                          \
        *object = nullptr;                                                         \
        return E_NOINTERFACE;                                                      \
    }                                                                              \
    FAKE_REFERENCE_COUNT

// For an object the player only holds and hands back, never asks for an interface of.
#define FAKE_IUNKNOWN_ONLY                                                         \
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override { \
        *object = iid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;    \
        if (*object == nullptr) return E_NOINTERFACE;                              \
        AddRef();                                                                  \
        return S_OK;                                                               \
    }                                                                              \
    FAKE_REFERENCE_COUNT

// A method the player has no business calling.
#define UNEXPECTED(Method, ...)                              \
    HRESULT STDMETHODCALLTYPE Method(__VA_ARGS__) override { \
        Log("unexpected " #Method);                          \
        return E_NOTIMPL;                                    \
    }

// The view's window, on a thread of its own. What the player asks of it is set here and applied
// by that thread.
class View {
public:
    // Runs on the player's thread and does not return until the new thread can receive messages.
    // Otherwise a Change soon after could post to a thread without a queue, and its message would
    // be lost.
    View(HWND parent) : parent_(parent) {
        InitializeCriticalSection(&lock_);
        // A manual-reset event, not signalled at first; Run sets it once.
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &View::Run, this, 0, &threadId_);
        WaitForSingleObject(ready_, INFINITE);
    }
    // The thread ends by itself once the window has gone; the object lives as long as the process.
    void SetBounds(const RECT& bounds) {
        Change([&] { bounds_ = bounds; });
    }
    void SetShown(bool shown) {
        Change([&] { shown_ = shown; });
    }
    void Focus() {
        // A request for one time, unlike the bounds and the visibility, which last: Apply clears
        // it as it reads it.
        Change([&] { focus_ = true; });
    }
    void Close() {
        Change([&] { closing_ = true; });
    }

private:
    template <class Edit>
    void Change(Edit edit) {
        // Changes the wanted state under the lock and then wakes the view's thread. A change made
        // before the window exists is not lost, because Run applies the state once by itself.
        // Several quick changes may be carried out by the first message, and the later ones then
        // find nothing new.
        EnterCriticalSection(&lock_);
        edit();
        LeaveCriticalSection(&lock_);
        PostThreadMessageW(threadId_, ApplyViewState, 0, 0);
    }

    static DWORD WINAPI Run(LPVOID self) {
        auto* view = static_cast<View*>(self);
        MSG message;
        // A thread has no message queue until it first asks for messages. This call makes one and
        // leaves any message in place.
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists now
        // Signalled before the window is made, not after: making a child of the player's window
        // can send messages to the player's thread, which is blocked in the constructor until this
        // event is set.
        SetEvent(view->ready_);
        // WS_EX_NOPARENTNOTIFY keeps the window from telling its parent, on the other thread, of
        // its creation, its end and its clicks. It starts hidden and without size; Apply gives it
        // both.
        view->window_ = CreateWindowExW(WS_EX_NOPARENTNOTIFY, ViewClass, L"", WS_CHILD, 0, 0, 0, 0,
                                        view->parent_, nullptr, module, nullptr);
        Log(view->window_ != nullptr ? "view window made on a thread of its own"
                                     : "view window not made");
        view->Apply();
        // Ends when WM_QUIT arrives, which ViewProc posts once the window is destroyed. That
        // covers a parent destroyed without Close.
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            // A message posted to a thread has no window, and DispatchMessageW would drop it, so
            // it is handled here.
            if (message.hwnd == nullptr && message.message == ApplyViewState) {
                if (!view->Apply()) break;
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return 0;
    }

    // Copies the state under the lock and works on the window only after leaving it. The window
    // calls can wait for the player's thread, and that thread may itself be waiting for the lock
    // in Change. False means that the window is gone and the loop should end.
    bool Apply() {
        EnterCriticalSection(&lock_);
        const RECT bounds = bounds_;
        const bool shown = shown_;
        // Taken once, so that a later change of the bounds does not pull the focus back to the
        // view.
        const bool focus = std::exchange(focus_, false);
        const bool closing = closing_;
        LeaveCriticalSection(&lock_);
        // Closing comes before everything else: bounds or focus set in the same moment no longer
        // matter.
        if (closing) {
            DestroyWindow(window_);
            return false;
        }
        MoveWindow(window_, bounds.left, bounds.top, bounds.right - bounds.left,
                   bounds.bottom - bounds.top, TRUE);
        // SW_SHOWNA shows the window without activating it, so becoming visible takes no focus
        // from the player.
        ShowWindow(window_, shown ? SW_SHOWNA : SW_HIDE);
        // SetFocus works only on windows of the calling thread's own queue, which is why the
        // request has to be handed over to this thread.
        if (focus) SetFocus(window_);
        return true;
    }

    HWND parent_;
    // Set and used by the view's own thread only, so it needs no lock.
    HWND window_ = nullptr;
    HANDLE thread_ = nullptr;
    HANDLE ready_ = nullptr;
    DWORD threadId_ = 0;
    // Guards the four fields below it, which the player's thread writes and the view's thread
    // reads.
    CRITICAL_SECTION lock_;
    RECT bounds_{};
    bool shown_ = false;
    bool focus_ = false;
    bool closing_ = false;
};

// Event handlers the player registered, by kind.
struct Handlers {
    // Each pointer that is set holds one reference, taken by Keep and given back when the view is
    // destroyed.
    ICoreWebView2NavigationStartingEventHandler* navigationStarting = nullptr;
    ICoreWebView2NavigationCompletedEventHandler* navigationCompleted = nullptr;
    ICoreWebView2NewWindowRequestedEventHandler* newWindowRequested = nullptr;
    ICoreWebView2ProcessFailedEventHandler* processFailed = nullptr;
    ICoreWebView2WebMessageReceivedEventHandler* webMessageReceived = nullptr;
    ICoreWebView2WebResourceRequestedEventHandler* webResourceRequested = nullptr;
};

// The failure FAKE_WEBVIEW2_FAIL asks of a method, logged as it happens.
std::optional<HRESULT> Failing(const std::string& method) {
    const std::optional<HRESULT> failure = FailureOf(method);
    if (failure) Log(method + " fails with " + Hex(*failure));
    return failure;
}

// The process's memory in use, in KiB.
long long MemoryInUseKib() {
    // Measures the working set, which other work in the process also moves. A failed query counts
    // as 0.
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return static_cast<long long>(counters.WorkingSetSize / 1024);
}

// Registers a handler for one event, which has room for one: a new handler takes the place of the
// old. A failure asked for by name is checked first, so a failing registration leaves the slot as
// it was.
template <class Handler>
HRESULT Keep(Handler*& slot, Handler* handler, EventRegistrationToken* token, const char* name) {
    if (const std::optional<HRESULT> failure = Failing(std::string("add_") + name)) return *failure;
    Log(std::string("add ") + name);
    if (slot != nullptr) slot->Release();
    slot = handler;
    if (slot != nullptr) slot->AddRef();
    // Each registration gets the same token. The remove methods are unexpected calls, so nothing
    // has to tell tokens apart.
    if (token != nullptr) token->value = 1;
    return S_OK;
}

// What the player passed to CreateWebResourceResponse, kept until Fetch reads it. The player sees
// it only through its interface, while Fetch uses the fields directly.
class FakeResponse final : public ICoreWebView2WebResourceResponse {
public:
    FAKE_IUNKNOWN_ONLY
    ~FakeResponse() {
        if (content != nullptr) content->Release();
    }
    // Holds a reference taken in CreateWebResourceResponse. Null means an answer without a body.
    IStream* content = nullptr;
    int status = 0;
    std::string reason;
    std::string headers;
};

// The request's headers as the page's engine sends them: only the content type of a body.
class FakeHeaders final : public ICoreWebView2HttpRequestHeaders {
public:
    explicit FakeHeaders(std::wstring contentType) : contentType_(std::move(contentType)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        *object = iid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
        if (*object == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    // Defined below FakeRequest, because it uses that class's Copy.
    HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override;

private:
    LONG references_ = 1;
    std::wstring contentType_;
};

class FakeRequest final : public ICoreWebView2WebResourceRequest {
public:
    FAKE_IUNKNOWN(ICoreWebView2WebResourceRequest)
    FakeRequest(std::wstring uri, std::wstring method, std::string body)
        : uri_(std::move(uri)), method_(std::move(method)), body_(std::move(body)) {}
    // The caller gets a copy and has to free it with CoTaskMemFree.
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return Copy(uri_, uri); }
    UNEXPECTED(put_Uri, LPCWSTR)
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override { return Copy(method_, method); }
    UNEXPECTED(put_Method, LPCWSTR)
    // As the engine has it: no stream for a request without a body.
    HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override {
        *content = nullptr;
        // The pointer is null and the call still succeeds, so a handler must check the pointer and
        // not only the result.
        if (body_.empty()) return S_OK;
        // The stream below needs movable memory. Its second argument, TRUE, hands the block over
        // to it, and the last Release of the stream frees it.
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, body_.size());
        std::memcpy(GlobalLock(memory), body_.data(), body_.size());
        GlobalUnlock(memory);
        return CreateStreamOnHGlobal(memory, TRUE, content);
    }
    UNEXPECTED(put_Content, IStream*)
    HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override {
        *headers = new FakeHeaders(body_.empty() ? L"" : L"application/x-www-form-urlencoded");
        return S_OK;
    }

    // Strings go out in memory from CoTaskMemAlloc, the allocator COM callers free them with.
    // "GET" takes (3 + 1) * 2 = 8 bytes. The zero is written separately, because a string_view
    // does not promise one after its text.
    static HRESULT Copy(std::wstring_view text, LPWSTR* out) {
        *out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
        std::wmemcpy(*out, text.data(), text.size());
        (*out)[text.size()] = L'\0';
        return S_OK;
    }

private:
    std::wstring uri_;
    std::wstring method_;
    std::string body_;
};

HRESULT FakeHeaders::GetHeader(LPCWSTR name, LPWSTR* value) {
    *value = nullptr;
    // Header names are compared without regard to case. An empty content type marks a request
    // without a body, which has no such header, and the error tells the player that it is not
    // there.
    if (contentType_.empty() || _wcsicmp(name, L"Content-Type") != 0) {
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }
    return FakeRequest::Copy(contentType_, value);
}

// A handler's promise to answer later: the engine waits for Complete.
class FakeDeferral final : public ICoreWebView2Deferral {
public:
    FAKE_IUNKNOWN_ONLY
    HRESULT STDMETHODCALLTYPE Complete() override {
        // Only logged; the request is completed all the same. Fetch looks at the flag between
        // messages, so a completion made elsewhere is noticed only when the next message wakes its
        // loop.
        if (GetCurrentThreadId() != thread_) Log("a deferral completed off the player's thread");
        completed = true;
        return S_OK;
    }
    bool completed = false;

private:
    // Recorded when the deferral is made, which is inside the player's GetDeferral call.
    DWORD thread_ = GetCurrentThreadId();
};

// One request and what the player's handler does with it. Fetch makes it with the request, passes
// it to the handler, and afterwards reads the response and deferral fields to learn what was
// answered and whether to wait.
class ResourceRequestedArgs final : public ICoreWebView2WebResourceRequestedEventArgs {
public:
    FAKE_IUNKNOWN(ICoreWebView2WebResourceRequestedEventArgs)
    ResourceRequestedArgs(std::wstring uri, std::wstring method, std::string body)
        : request_(new FakeRequest(std::move(uri), std::move(method), std::move(body))) {}
    ~ResourceRequestedArgs() {
        request_->Release();
        if (deferral != nullptr) deferral->Release();
        if (response != nullptr) response->Release();
    }
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
        // The request is shared, not copied: the caller gets a reference of its own and may keep
        // the request longer than these arguments.
        request_->AddRef();
        *request = request_;
        return S_OK;
    }
    UNEXPECTED(get_Response, ICoreWebView2WebResourceResponse**)
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* given) override {
        if (response != nullptr) response->Release();
        // The cast relies on the player passing only objects that CreateWebResourceResponse made.
        // A later response replaces an earlier one.
        response = static_cast<FakeResponse*>(given);
        if (response != nullptr) response->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** given) override {
        // Made on first demand, so a null deferral means that the handler answered at once. Asking
        // again gives the same object: one reference stays here and each caller gets its own.
        if (deferral == nullptr) deferral = new FakeDeferral();
        deferral->AddRef();
        *given = deferral;
        return S_OK;
    }
    FakeResponse* response = nullptr;
    FakeDeferral* deferral = nullptr;

private:
    FakeRequest* request_;
};

// Carries the address to the handler and its decision back: OpenPage reads `cancelled` after
// Invoke has returned.
class NavigationStartingArgs final : public ICoreWebView2NavigationStartingEventArgs {
public:
    FAKE_IUNKNOWN(ICoreWebView2NavigationStartingEventArgs)
    explicit NavigationStartingArgs(std::wstring uri) : uri_(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return FakeRequest::Copy(uri_, uri); }
    UNEXPECTED(get_IsUserInitiated, BOOL*)
    UNEXPECTED(get_IsRedirected, BOOL*)
    UNEXPECTED(get_RequestHeaders, IUnknown**)
    UNEXPECTED(get_Cancel, BOOL*)
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
        // The last call counts, so a handler can also take a cancellation back.
        cancelled = cancel != FALSE;
        return S_OK;
    }
    bool cancelled = false;

private:
    std::wstring uri_;
};

class NavigationCompletedArgs final : public ICoreWebView2NavigationCompletedEventArgs {
public:
    FAKE_IUNKNOWN(ICoreWebView2NavigationCompletedEventArgs)
    HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) override {
        *success = TRUE;
        return S_OK;
    }
};

class MessageArgs final : public ICoreWebView2WebMessageReceivedEventArgs {
public:
    FAKE_IUNKNOWN(ICoreWebView2WebMessageReceivedEventArgs)
    explicit MessageArgs(std::wstring message) : message_(std::move(message)) {}
    UNEXPECTED(get_Source, LPWSTR*)
    UNEXPECTED(get_WebMessageAsJson, LPWSTR*)
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* message) override {
        return FakeRequest::Copy(message_, message);
    }

private:
    std::wstring message_;
};

// Accepts each setting, logs it and changes nothing in how the page acts. It answers for the base
// settings interface as well as the extended one, so a player may ask for either.
class FakeSettings final : public ICoreWebView2Settings3 {
public:
    FAKE_IUNKNOWN_OF(ICoreWebView2Settings3, ICoreWebView2Settings)
    UNEXPECTED(get_IsScriptEnabled, BOOL*)
    HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL on) override {
        return Put("IsScriptEnabled", on);
    }
    UNEXPECTED(get_IsWebMessageEnabled, BOOL*)
    HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL on) override {
        return Put("IsWebMessageEnabled", on);
    }
    UNEXPECTED(get_AreDefaultScriptDialogsEnabled, BOOL*)
    HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL on) override {
        return Put("AreDefaultScriptDialogsEnabled", on);
    }
    UNEXPECTED(get_IsStatusBarEnabled, BOOL*)
    HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL on) override {
        return Put("IsStatusBarEnabled", on);
    }
    UNEXPECTED(get_AreDevToolsEnabled, BOOL*)
    HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL on) override {
        return Put("AreDevToolsEnabled", on);
    }
    UNEXPECTED(get_AreDefaultContextMenusEnabled, BOOL*)
    HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL on) override {
        return Put("AreDefaultContextMenusEnabled", on);
    }
    UNEXPECTED(get_AreHostObjectsAllowed, BOOL*)
    HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL on) override {
        return Put("AreHostObjectsAllowed", on);
    }
    UNEXPECTED(get_IsZoomControlEnabled, BOOL*)
    HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL on) override {
        return Put("IsZoomControlEnabled", on);
    }
    UNEXPECTED(get_IsBuiltInErrorPageEnabled, BOOL*)
    HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL on) override {
        return Put("IsBuiltInErrorPageEnabled", on);
    }
    UNEXPECTED(get_UserAgent, LPWSTR*)
    UNEXPECTED(put_UserAgent, LPCWSTR)
    UNEXPECTED(get_AreBrowserAcceleratorKeysEnabled, BOOL*)
    HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL on) override {
        return Put("AreBrowserAcceleratorKeysEnabled", on);
    }

private:
    // The name appears with "put_" in FAKE_WEBVIEW2_FAIL and bare in the log:
    // "put_AreDevToolsEnabled 0x80004005" makes the step fail, while a success logs "put
    // AreDevToolsEnabled = false".
    static HRESULT Put(const char* name, BOOL on) {
        if (const std::optional<HRESULT> failure = Failing(std::string("put_") + name)) {
            return *failure;
        }
        Log(std::string("put ") + name + (on ? " = true" : " = false"));
        return S_OK;
    }
};

class FakeEnvironment;

// The page, acted out: what player.js and Ruffle would ask of the player's handler.
class FakeWebView final : public ICoreWebView2 {
public:
    FAKE_IUNKNOWN(ICoreWebView2)
    FakeWebView(FakeEnvironment* environment, View* view, DWORD browser, std::wstring dataFolder);
    ~FakeWebView();

    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
        // A new object for each call is enough, because settings are logged and not stored. The
        // caller owns its only reference.
        Log("get_Settings");
        *settings = new FakeSettings();
        return S_OK;
    }
    UNEXPECTED(get_Source, LPWSTR*)
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
        Log("Navigate " + Utf8(uri));
        // Navigate returns before anything is fetched; the page opens from the message loop. The
        // reference keeps the view alive until then, and the address is copied because the
        // caller's string may be gone by that time.
        AddRef();
        Post([this, target = std::wstring(uri)] {
            OpenPage(target);
            Release();
        });
        return S_OK;
    }
    UNEXPECTED(NavigateToString, LPCWSTR)
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                     EventRegistrationToken* t) override {
        return Keep(handlers_.navigationStarting, h, t, "NavigationStarting");
    }
    UNEXPECTED(remove_NavigationStarting, EventRegistrationToken)
    UNEXPECTED(add_ContentLoading, IUnknown*, EventRegistrationToken*)
    UNEXPECTED(remove_ContentLoading, EventRegistrationToken)
    UNEXPECTED(add_SourceChanged, IUnknown*, EventRegistrationToken*)
    UNEXPECTED(remove_SourceChanged, EventRegistrationToken)
    UNEXPECTED(add_HistoryChanged, IUnknown*, EventRegistrationToken*)
    UNEXPECTED(remove_HistoryChanged, EventRegistrationToken)
    HRESULT STDMETHODCALLTYPE add_NavigationCompleted(
        ICoreWebView2NavigationCompletedEventHandler* h, EventRegistrationToken* t) override {
        return Keep(handlers_.navigationCompleted, h, t, "NavigationCompleted");
    }
    UNEXPECTED(remove_NavigationCompleted, EventRegistrationToken)
    UNEXPECTED(add_FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler*,
               EventRegistrationToken*)
    UNEXPECTED(remove_FrameNavigationStarting, EventRegistrationToken)
    UNEXPECTED(add_FrameNavigationCompleted, ICoreWebView2NavigationCompletedEventHandler*,
               EventRegistrationToken*)
    UNEXPECTED(remove_FrameNavigationCompleted, EventRegistrationToken)
    UNEXPECTED(add_ScriptDialogOpening, IUnknown*, EventRegistrationToken*)
    UNEXPECTED(remove_ScriptDialogOpening, EventRegistrationToken)
    UNEXPECTED(add_PermissionRequested, IUnknown*, EventRegistrationToken*)
    UNEXPECTED(remove_PermissionRequested, EventRegistrationToken)
    HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* h,
                                                EventRegistrationToken* t) override {
        return Keep(handlers_.processFailed, h, t, "ProcessFailed");
    }
    UNEXPECTED(remove_ProcessFailed, EventRegistrationToken)
    UNEXPECTED(AddScriptToExecuteOnDocumentCreated, LPCWSTR, IUnknown*)
    UNEXPECTED(RemoveScriptToExecuteOnDocumentCreated, LPCWSTR)
    HRESULT STDMETHODCALLTYPE ExecuteScript(
        LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler* handler) override {
        const std::string script = Utf8(javaScript);
        Log("ExecuteScript " + script + (handler != nullptr ? " with a handler" : ""));
        // OpenPage sets ready_ once the page and its files have been fetched. A script that comes
        // sooner is noted in the log and still run.
        if (!ready_) Log("a script ran before the page was ready");
        // The posted task needs the view, so it holds a reference that it gives back after the
        // script.
        AddRef();
        Post([this, script] {
            Run(script);
            Release();
        });
        return S_OK;
    }
    UNEXPECTED(CapturePreview, std::int32_t, IStream*, IUnknown*)
    UNEXPECTED(Reload)
    UNEXPECTED(PostWebMessageAsJson, LPCWSTR)
    UNEXPECTED(PostWebMessageAsString, LPCWSTR)
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                     EventRegistrationToken* t) override {
        return Keep(handlers_.webMessageReceived, h, t, "WebMessageReceived");
    }
    UNEXPECTED(remove_WebMessageReceived, EventRegistrationToken)
    UNEXPECTED(CallDevToolsProtocolMethod, LPCWSTR, LPCWSTR, IUnknown*)
    HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) override {
        // This is the id Browser got when it started the process, or 0 if it could not be started.
        Log("get_BrowserProcessId");
        *value = browser_;
        return S_OK;
    }
    UNEXPECTED(get_CanGoBack, BOOL*)
    UNEXPECTED(get_CanGoForward, BOOL*)
    UNEXPECTED(GoBack)
    UNEXPECTED(GoForward)
    UNEXPECTED(GetDevToolsProtocolEventReceiver, LPCWSTR, IUnknown**)
    UNEXPECTED(Stop)
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                     EventRegistrationToken* t) override {
        return Keep(handlers_.newWindowRequested, h, t, "NewWindowRequested");
    }
    UNEXPECTED(remove_NewWindowRequested, EventRegistrationToken)
    UNEXPECTED(add_DocumentTitleChanged, IUnknown*, EventRegistrationToken*)
    UNEXPECTED(remove_DocumentTitleChanged, EventRegistrationToken)
    UNEXPECTED(get_DocumentTitle, LPWSTR*)
    UNEXPECTED(AddHostObjectToScript, LPCWSTR, VARIANT*)
    UNEXPECTED(RemoveHostObjectFromScript, LPCWSTR)
    UNEXPECTED(OpenDevToolsWindow)
    UNEXPECTED(add_ContainsFullScreenElementChanged, IUnknown*, EventRegistrationToken*)
    UNEXPECTED(remove_ContainsFullScreenElementChanged, EventRegistrationToken)
    UNEXPECTED(get_ContainsFullScreenElement, BOOL*)
    HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
        ICoreWebView2WebResourceRequestedEventHandler* h, EventRegistrationToken* t) override {
        return Keep(handlers_.webResourceRequested, h, t, "WebResourceRequested");
    }
    UNEXPECTED(remove_WebResourceRequested, EventRegistrationToken)
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(
        const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override {
        // Checked before the filter is stored, so after a failure the addresses it names are not
        // intercepted.
        if (const std::optional<HRESULT> failure = Failing("AddWebResourceRequestedFilter")) {
            return *failure;
        }
        Log("AddWebResourceRequestedFilter " + Utf8(uri) + " context " + std::to_string(context));
        std::wstring filter = uri;
        // Only a star at the end is understood: it is cut off, and the rest is compared with the
        // start of each address. A lone "*" leaves an empty text, with which every address begins.
        // A filter without a star works as a prefix too.
        if (!filter.empty() && filter.back() == L'*') filter.pop_back();
        filters_.push_back(filter);
        return S_OK;
    }

    // A message the page posts, as player.js does.
    void PostFromPage(const std::wstring& message) {
        Log("page posts " + Utf8(message));
        // Before the player has registered a handler the message is logged and dropped, not kept
        // for later.
        if (handlers_.webMessageReceived == nullptr) return;
        auto* args = new MessageArgs(message);
        // Calls the player directly, so this must run on the player's thread; ViewProc gets here
        // through Post. The arguments are released straight after, and a handler that wants the
        // text must take its copy during the call.
        handlers_.webMessageReceived->Invoke(this, args);
        args->Release();
    }

    // Called by the controller's Close. From then on scripts no longer touch the view's window,
    // and movie messages still queued are dropped.
    void Closed() { closed_ = true; }

private:
    // What came back for one address. A status of 0 means that there was no answer: the address
    // was not intercepted, or the handler set no response.
    struct Fetched {
        int status = 0;
        std::string headers;
        std::string body;
    };

    void OpenPage(const std::wstring& uri) {
        // The handler is asked before anything is fetched, so a cancelled navigation leaves the
        // page unready and makes no requests.
        if (handlers_.navigationStarting != nullptr) {
            auto* args = new NavigationStartingArgs(uri);
            handlers_.navigationStarting->Invoke(this, args);
            const bool cancelled = args->cancelled;
            args->Release();
            if (cancelled) {
                Log("navigation to " + Utf8(uri) + " cancelled");
                return;
            }
        }
        const Fetched page = Fetch(Utf8(uri));
        // What index.html references, in its order.
        static const std::regex reference(R"((?:src|href)=\"([^\"]+)\")");
        // Each src or href in double quotes is fetched relative to the root of the origin:
        // src="player.js" asks for the origin followed by "/player.js". Each file is fetched in
        // full before the next is asked for.
        for (auto it = std::sregex_iterator(page.body.begin(), page.body.end(), reference);
             it != std::sregex_iterator(); ++it) {
            const std::string name = (*it)[1].str();
            const Fetched file = Fetch(std::string(Origin) + "/" + name);
            // The script's text is kept, because FetchRuffleEngine later finds the names of the
            // engine's files in it.
            if (name == "ruffle/ruffle.js") ruffleScript_ = file.body;
        }
        // Set before the message goes out, since the player may run its first script straight from
        // the handler of "ready".
        ready_ = true;
        PostFromPage(L"ready");
        // Comes after "ready", so the player must be able to take the page's message before it
        // hears that the navigation is complete.
        if (handlers_.navigationCompleted != nullptr) {
            auto* args = new NavigationCompletedArgs();
            handlers_.navigationCompleted->Invoke(this, args);
            args->Release();
        }
    }

    // Ruffle fetches its engine when the first movie is loaded: every build ruffle.js names is
    // asked for, so that the log shows which ones the player serves.
    void FetchRuffleEngine() {
        // Only the first movie loads the engine. The flag is set before the fetching starts,
        // because a deferred answer lets other tasks run in the middle of it.
        if (std::exchange(engineFetched_, true)) return;
        // ruffle.js names its scripts as "core.ruffle." + {chunk: "hash", ...}[chunk] + ".js",
        // and its engine builds in full.
        static const std::regex scripts(R"re(core\.ruffle\."\+\{([^}]*)\})re");
        // A chunk's hash is exactly twenty hexadecimal digits between quotes; anything else in the
        // map is passed over.
        static const std::regex hash(R"re("([0-9a-f]{20})")re");
        static const std::regex engine(R"([0-9a-f]{20}\.wasm)");
        // A set asks for each file once, however often the script names it, and in sorted order,
        // so the log does not depend on the order within the script.
        std::set<std::string> names;
        // Takes what stands between the braces and makes a name of each hash in it:
        // {12:"0123456789abcdef0123"} gives "core.ruffle.0123456789abcdef0123.js".
        for (auto it = std::sregex_iterator(ruffleScript_.begin(), ruffleScript_.end(), scripts);
             it != std::sregex_iterator(); ++it) {
            const std::string map = (*it)[1].str();
            for (auto h = std::sregex_iterator(map.begin(), map.end(), hash);
                 h != std::sregex_iterator(); ++h) {
                names.insert("core.ruffle." + (*h)[1].str() + ".js");
            }
        }
        // The engine's builds stand in the script with their full file names, so each match is
        // used as it is.
        for (auto it = std::sregex_iterator(ruffleScript_.begin(), ruffleScript_.end(), engine);
             it != std::sregex_iterator(); ++it) {
            names.insert(it->str());
        }
        for (const std::string& name : names) Fetch(std::string(Origin) + "/ruffle/" + name);
    }

    // Recognises the few scripts the player sends by their text, since there is no script engine.
    // The load form must match the whole script, with the movie's name in double quotes. Anything
    // unknown is logged, so a changed script shows up in the tests.
    void Run(const std::string& script) {
        static const std::regex load(R"(vorlenta\.load\(\"([^\"]+)\"\))");
        std::smatch match;
        if (std::regex_match(script, match, load)) {
            // The engine's files are asked for before the movie, as the log's order shows.
            FetchRuffleEngine();
            const Fetched movie = Fetch(std::string(Origin) + "/" + match[1].str());
            CompareWithTemporaryMovie(movie.body);
            // Any status but 200 leaves the movie unloaded: the view stays hidden, and neither its
            // reads nor its messages follow.
            loaded_ = movie.status == 200;
            if (loaded_) FetchWhatTheMovieReads();
            if (loaded_) PostMovieMessages();
        } else if (script.starts_with("vorlentaSaves.handOver(")) {
            Log("saves handed over");
        } else if (script == "vorlenta.clear()") {
            // Forgetting the movie is enough to hide the view, through the last line of this
            // method.
            loaded_ = false;
        } else if (script == "vorlenta.show(true)") {
            shown_ = true;
        } else if (script == "vorlenta.show(false)") {
            shown_ = false;
        } else if (script == "vorlenta.focus()") {
            Log("page focus");
        } else if (script != "vorlenta.stop()") {
            Log("unknown script " + script);
        }
        // The window is visible only when the page wants to be shown and a movie is loaded.
        // "show(true)" before a load thus changes nothing on screen, and the load itself brings
        // the view up. After Close the window belongs to its ending thread and is left alone.
        if (!closed_) view_->SetShown(shown_ && loaded_);
    }

    void PostMovieMessages() {
        const std::wstring messages = Environment(L"FAKE_WEBVIEW2_MOVIE_POSTS");
        // Splits at line breaks: "ab\ncd" gives "ab" from 0 to 2 and "cd" from 3 to 5, and then
        // start is 6 and the loop ends. A break at the very end adds no message, while an empty
        // line in the middle posts an empty one.
        for (std::size_t start = 0; start < messages.size();) {
            const std::size_t end = std::min(messages.find(L'\n', start), messages.size());
            AddRef();
            Post([this, message = messages.substr(start, end - start)] {
                // Looked at when the task runs, not when it is posted: the player may close the
                // view in answer to an earlier message.
                if (!closed_) PostFromPage(message);
                Release();
            });
            start = end + 1;
        }
    }

    Fetched Fetch(const std::string& url, const std::wstring& method = L"GET",
                  const std::string& body = "");
    void FetchWhatTheMovieReads();
    void CompareWithTemporaryMovie(const std::string& movie) const;

    // Holds a reference, taken in the constructor and released last in the destructor.
    FakeEnvironment* environment_;
    // Shared with the controller and owned by neither, as a View is not deleted.
    View* view_;
    DWORD browser_;
    std::wstring dataFolder_;
    Handlers handlers_;
    // Beginnings of addresses, their closing star removed. An address that starts with any of them
    // goes to the player's handler.
    std::vector<std::wstring> filters_;
    std::string ruffleScript_;
    bool ready_ = false;
    bool engineFetched_ = false;
    bool loaded_ = false;
    // Starts as true, so a first movie appears without a "show" script.
    bool shown_ = true;
    bool closed_ = false;
};

// The view made last, which gets the keys and clicks from the window. It holds no reference; the
// destructor clears it. ViewProc reads it only inside posted tasks and so not on the window's own
// thread.
FakeWebView* currentView = nullptr;

// The stand-in browser process, msedgewebview2.exe of the version folder: it holds a file in the
// user-data folder open until the environment is let go, then takes a moment to end.
class Browser {
public:
    // Starts the process with the read end of a pipe as its standard input and keeps the write
    // end. Nothing is ever written: the process waits for as long as the write end is open, and
    // closing that is the signal to end.
    explicit Browser(const std::wstring& dataFolder) {
        wchar_t dll[MAX_PATH];
        GetModuleFileNameW(module, dll, MAX_PATH);
        std::wstring folder = dll;
        // Cuts three parts off the library's path, the file name and two folders:
        // C:\rt\v\b\c\a.dll becomes C:\rt\v, where the executable is looked for.
        for (int up = 0; up < 3; ++up) folder = folder.substr(0, folder.find_last_of(L'\\'));
        // The third field makes both ends of the pipe inheritable, which the child needs for its
        // standard input.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE readEnd = nullptr;
        CreatePipe(&readEnd, &writeEnd_, &inherit, 0);
        // The write end must not be inherited. A copy in the child would keep the pipe open after
        // LetGo, and its read would then never end.
        SetHandleInformation(writeEnd_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // Without this flag the handle in hStdInput is ignored.
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = readEnd;
        // A string of its own and not a constant, because CreateProcessW may write into the
        // command line. The quotes keep paths with spaces whole and also mark where the child
        // finds the folder's end.
        std::wstring command =
            L"\"" + folder + L"\\msedgewebview2.exe\" --user-data-dir=\"" + dataFolder + L"\"";
        PROCESS_INFORMATION process{};
        // The TRUE lets the child inherit handles, without which the pipe would not reach it.
        if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                           nullptr, nullptr, &startup, &process)) {
            id = process.dwProcessId;
            // Closing these handles does not end the process. Only its id is kept, for
            // get_BrowserProcessId.
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            Log("browser process started");
        } else {
            Log("browser process not started: " + std::to_string(GetLastError()));
        }
        // The child has its own copy of the read end by now. If it was not started, this closes
        // the only one.
        CloseHandle(readEnd);
    }
    // The environment's last reference has gone: the browser may go too.
    void LetGo() {
        // The null afterwards makes a second call do nothing, so that a handle is not closed
        // twice.
        if (writeEnd_ != nullptr) CloseHandle(writeEnd_);
        writeEnd_ = nullptr;
    }
    // Stays 0 when the process could not be started.
    DWORD id = 0;

private:
    HANDLE writeEnd_ = nullptr;
};

// Passes the player's bounds and focus requests on to the view's window and closes it. The page
// itself is the FakeWebView, which the player gets from here.
class FakeController final : public ICoreWebView2Controller2 {
public:
    FAKE_IUNKNOWN_OF(ICoreWebView2Controller2, ICoreWebView2Controller)
    FakeController(FakeWebView* webView, View* view) : webView_(webView), view_(view) {}
    // The constructor took over the reference the view was created with and added none. Here it is
    // given back; the page lives on only if the player, or a task still queued, holds it too.
    ~FakeController() { webView_->Release(); }

    UNEXPECTED(get_IsVisible, BOOL*)
    UNEXPECTED(put_IsVisible, BOOL)
    UNEXPECTED(get_Bounds, RECT*)
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
        Log("put_Bounds " + std::to_string(bounds.left) + "," + std::to_string(bounds.top) + "," +
            std::to_string(bounds.right - bounds.left) + "x" +
            std::to_string(bounds.bottom - bounds.top));
        // After Close the call is logged and still succeeds, but no longer reaches the window.
        if (!closed_) view_->SetBounds(bounds);
        return S_OK;
    }
    UNEXPECTED(get_ZoomFactor, double*)
    UNEXPECTED(put_ZoomFactor, double)
    UNEXPECTED(add_ZoomFactorChanged, IUnknown*, EventRegistrationToken*)
    UNEXPECTED(remove_ZoomFactorChanged, EventRegistrationToken)
    UNEXPECTED(SetBoundsAndZoomFactor, RECT, double)
    HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
        Log("MoveFocus " + std::to_string(reason));
        if (!closed_) view_->Focus();
        return S_OK;
    }
    UNEXPECTED(add_MoveFocusRequested, IUnknown*, EventRegistrationToken*)
    UNEXPECTED(remove_MoveFocusRequested, EventRegistrationToken)
    UNEXPECTED(add_GotFocus, IUnknown*, EventRegistrationToken*)
    UNEXPECTED(remove_GotFocus, EventRegistrationToken)
    UNEXPECTED(add_LostFocus, IUnknown*, EventRegistrationToken*)
    UNEXPECTED(remove_LostFocus, EventRegistrationToken)
    UNEXPECTED(add_AcceleratorKeyPressed, IUnknown*, EventRegistrationToken*)
    UNEXPECTED(remove_AcceleratorKeyPressed, EventRegistrationToken)
    UNEXPECTED(get_ParentWindow, HWND*)
    UNEXPECTED(put_ParentWindow, HWND)
    UNEXPECTED(NotifyParentWindowPositionChanged)
    HRESULT STDMETHODCALLTYPE Close() override {
        Log("controller Close");
        // Both flags are set before the window is asked to go, so nothing more is sent to it. The
        // window is destroyed a little later, on its own thread, and this call does not wait for
        // that.
        closed_ = true;
        webView_->Closed();
        view_->Close();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webView) override {
        Log("get_CoreWebView2");
        // The caller's own reference, which it must release apart from the controller's.
        webView_->AddRef();
        *webView = webView_;
        return S_OK;
    }
    UNEXPECTED(get_DefaultBackgroundColor, COREWEBVIEW2_COLOR*)
    HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) override {
        // Only the alpha value is logged; the view is painted in PageColour whatever is set here.
        Log("put_DefaultBackgroundColor alpha " + std::to_string(color.A));
        return S_OK;
    }

private:
    FakeWebView* webView_;
    View* view_;
    bool closed_ = false;
};

// The root of the objects the player gets. Each view keeps a reference on it, and so does the task
// that creates a controller. The browser process is therefore let go only when the player has
// released the environment and its views.
class FakeEnvironment final : public ICoreWebView2Environment {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == ICoreWebView2Environment::Iid) {
            *object = static_cast<ICoreWebView2Environment*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) {
            Log("environment released");
            // Done at the last release, not at a controller's Close. The process needs a moment to
            // end after this, and until then its file in the user-data folder stays open.
            browser_.LetGo();
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    explicit FakeEnvironment(std::wstring dataFolder)
        : dataFolder_(std::move(dataFolder)), browser_(dataFolder_) {}

    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
        // Logs the state of the parent at the time of the call, not when the controller is made:
        // the task below runs later, and the window may have been shown by then.
        Log(std::string("CreateCoreWebView2Controller ") + (!IsWindow(parent) ? "without a window"
                                                            : IsWindowVisible(parent)
                                                                ? "in a shown window"
                                                                : "in a hidden window"));
        // The handler and the environment must both outlast this call, so each gets a reference
        // that the task releases at its end, whether it fails or not.
        handler->AddRef();
        AddRef();
        Post([this, parent, handler] {
            if (const std::optional<HRESULT> failure = FailureOf("controller")) {
                Log("controller fails with " + Hex(*failure));
                // On failure the handler gets the asked-for code and no controller, and neither a
                // window nor a thread has been made.
                handler->Invoke(*failure, nullptr);
            } else {
                // Returns once the view's thread can take messages. The window itself may not
                // exist yet when the handler runs, and View keeps whatever is set meanwhile.
                auto* view = new View(parent);
                auto* webView = new FakeWebView(this, view, browser_.id, dataFolder_);
                // Set before the handler runs, so that keys and clicks find the page from the
                // start.
                currentView = webView;
                auto* controller = new FakeController(webView, view);
                handler->Invoke(S_OK, controller);
                // Drops the creator's reference. A handler that wants the controller must have
                // taken one of its own during Invoke, or the controller is deleted here.
                controller->Release();
            }
            handler->Release();
            Release();
        });
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE
    CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                              ICoreWebView2WebResourceResponse** response) override {
        auto* made = new FakeResponse();
        made->content = content;
        // The response shares the player's stream and does not copy it. It is read only in Fetch,
        // after the answer is given, from wherever it stands then.
        if (content != nullptr) content->AddRef();
        made->status = status;
        // The conversion cannot take a null pointer, so a missing text becomes an empty one.
        made->reason = Utf8(reason != nullptr ? reason : L"");
        made->headers = Utf8(headers != nullptr ? headers : L"");
        *response = made;
        return S_OK;
    }

private:
    LONG references_ = 1;
    // Declared before browser_, which is built from it: members are initialised in the order they
    // are declared, not in the order the constructor lists them.
    std::wstring dataFolder_;
    Browser browser_;
};

// The view keeps its environment, as the real one does.
FakeWebView::FakeWebView(FakeEnvironment* environment, View* view, DWORD browser,
                         std::wstring dataFolder)
    : environment_(environment),
      view_(view),
      browser_(browser),
      dataFolder_(std::move(dataFolder)) {
    environment_->AddRef();
}

FakeWebView::~FakeWebView() {
    // Cleared only if no newer view has taken its place.
    if (currentView == this) currentView = nullptr;
    // The handlers of all six kinds go through their common base, and the empty slots are skipped.
    for (IUnknown* handler : std::initializer_list<IUnknown*>{
             handlers_.navigationStarting, handlers_.navigationCompleted,
             handlers_.newWindowRequested, handlers_.processFailed, handlers_.webMessageReceived,
             handlers_.webResourceRequested}) {
        if (handler != nullptr) handler->Release();
    }
    // Last, because this may be the final reference, which lets the browser process go.
    environment_->Release();
}

// Acts out one request from start to end: matches the filters, asks the player's handler, waits if
// the answer is deferred, reads the body and logs the result in one line. When it returns the body
// is complete, so callers can use it at once.
FakeWebView::Fetched FakeWebView::Fetch(const std::string& url, const std::wstring& method,
                                        const std::string& body) {
    Fetched fetched;
    const std::wstring wide = Wide(url);
    bool intercepted = false;
    for (const std::wstring& filter : filters_)
        intercepted = intercepted || wide.starts_with(filter);
    // Without a matching filter or a handler the player is not asked at all, and the empty result
    // has status 0.
    if (!intercepted || handlers_.webResourceRequested == nullptr) {
        Log("fetch " + url + " -> not intercepted");
        return fetched;
    }
    auto* args = new ResourceRequestedArgs(wide, method, body);
    // Measured around the handler and any wait for its answer, but before the body is read. A
    // player that loads a whole file into memory shows up here, and one that streams it does not.
    // The difference can also be negative.
    const long long before = MemoryInUseKib();
    handlers_.webResourceRequested->Invoke(this, args);
    // A deferred answer comes through the player's message loop, which runs on meanwhile.
    if (args->deferral != nullptr) {
        Log("answer to " + url + " deferred");
        MSG message;
        // Runs the player's messages, and with them other posted tasks, in the middle of this
        // fetch. A script or a movie message may therefore run before the fetch returns, so
        // callers must not count on state staying unchanged across it.
        while (!args->deferral->completed) {
            if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
                // This loop has taken the WM_QUIT meant for the player's own loop, so it is posted
                // again. The wait ends without an answer, and the fetch goes on with whatever
                // response there is.
                PostQuitMessage(static_cast<int>(message.wParam));
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    const long long held = MemoryInUseKib() - before;
    // Null when the handler set no response; the status then stays 0 and the body empty.
    if (FakeResponse* response = args->response) {
        if (response->content != nullptr) {
            Log("answer to " + url + " held " + std::to_string(held) + " KiB more");
        }
        fetched.status = response->status;
        fetched.headers = response->headers;
        // Read from where the stream stands, as the engine does.
        if (response->content != nullptr) {
            char buffer[65536];
            ULONG got = 0;
            // The last read may succeed with nothing read, so the loop ends on a count of zero as
            // well as on a failure.
            while (SUCCEEDED(response->content->Read(buffer, sizeof buffer, &got)) && got > 0) {
                fetched.body.append(buffer, got);
            }
        }
    }
    args->Release();
    std::string headers = fetched.headers;
    // Puts the headers on one line, as the log needs: "A: 1\r\nB: 2" becomes "A: 1|B: 2".
    for (std::size_t at; (at = headers.find("\r\n")) != std::string::npos;)
        headers.replace(at, 2, "|");
    Log("fetch " + url + " -> " + std::to_string(fetched.status) + " [" + headers + "] " +
        std::to_string(fetched.body.size()) + " bytes");
    return fetched;
}

// What a movie would read once it plays, from FAKE_WEBVIEW2_FETCH: "METHOD URL" entries separated
// by "|"; a POST sends a form's variables, as LoadVars does. Each answer's body is logged, its
// line breaks as "|"; with FAKE_WEBVIEW2_BODIES naming a folder, each is also kept whole there as
// N.body, N counting the entries from 0, so that a test can compare it byte for byte.
void FakeWebView::FetchWhatTheMovieReads() {
    const std::string list = Utf8(Environment(L"FAKE_WEBVIEW2_FETCH"));
    const std::wstring bodies = Environment(L"FAKE_WEBVIEW2_BODIES");
    // Counts the files written. An entry that is skipped takes no number, so N runs without gaps.
    int counted = 0;
    // For "GET U|POST V" the first turn takes "GET U" and the second "POST V". The last entry has
    // no bar after it, so its end is set to the end of the list.
    for (std::size_t at = 0; at < list.size();) {
        std::size_t end = list.find('|', at);
        if (end == std::string::npos) end = list.size();
        const std::string entry = list.substr(at, end - at);
        at = end + 1;
        const std::size_t space = entry.find(' ');
        // An entry without a space has no address and is passed over without a log line.
        if (space == std::string::npos) continue;
        const std::string method = entry.substr(0, space);
        const std::string url = entry.substr(space + 1);
        // Any method but POST gets an empty body, and the player then sees neither a stream nor a
        // content type.
        const Fetched fetched =
            Fetch(url, Wide(method), method == "POST" ? "question=sent%20by%20POST" : "");
        if (!bodies.empty()) {
            // An existing file of that name is overwritten, so the folder shows the bodies of the
            // movie loaded last.
            const std::wstring path = bodies + L"\\" + std::to_wstring(counted++) + L".body";
            const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
            DWORD written = 0;
            if (file != INVALID_HANDLE_VALUE) {
                WriteFile(file, fetched.body.data(), static_cast<DWORD>(fetched.body.size()),
                          &written, nullptr);
                CloseHandle(file);
            }
        }
        // The log shows the first 200 bytes only; the whole body is in the file above, if a folder
        // was named.
        std::string body = fetched.body.substr(0, 200);
        for (char& c : body) {
            if (c == '\r' || c == '\n') c = '|';
        }
        Log("body of " + method + " " + url + ": " + body);
    }
}

// The temporary movie is the Nabrix_ movie beside the user-data folder, in the player's folder.
void FakeWebView::CompareWithTemporaryMovie(const std::string& movie) const {
    // Cuts the last part off the path: C:\p\data becomes C:\p.
    const std::wstring folder = dataFolder_.substr(0, dataFolder_.find_last_of(L'\\'));
    WIN32_FIND_DATAW entry;
    // Only the first match is used, so the result is clear only if the folder holds a single such
    // movie.
    const HANDLE search = FindFirstFileW((folder + L"\\Nabrix_*.swf").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        Log("no temporary movie beside the user-data folder");
        return;
    }
    // The file's name has been copied into entry, so the search can be closed before it is used.
    FindClose(search);
    const std::wstring path = folder + L"\\" + entry.cFileName;
    std::string expected;
    // Shares reading, writing and deleting, so that it can be opened while the player still has
    // the file open with such access.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    char buffer[65536];
    DWORD got = 0;
    while (file != INVALID_HANDLE_VALUE && ReadFile(file, buffer, sizeof buffer, &got, nullptr) &&
           got > 0) {
        expected.append(buffer, got);
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    // Compares every byte. A file that cannot be opened counts as empty, and a served movie with
    // any content then differs from it.
    Log(movie == expected ? "movie matches " + Utf8(entry.cFileName)
                          : "movie differs from " + Utf8(entry.cFileName));
}

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Escape and double-clicks become what player.js forwards, on the player's thread.
    auto forward = [](const wchar_t* text) {
        // This runs on the view's thread, while the player expects events on its own, so the
        // message goes through Post. The text is copied into the task, and the page is looked up
        // only when the task runs, as it may be gone by then.
        Post([message = std::wstring(text)] {
            if (currentView != nullptr) currentView->PostFromPage(message);
        });
    };
    switch (message) {
        case WM_KEYDOWN:
            // Every key is logged by its number, 27 for Escape, but only Escape is passed on to
            // the page.
            Log("view key down " + std::to_string(wParam));
            if (wParam == VK_ESCAPE) forward(L"keydown Escape");
            return 0;
        case WM_KEYUP:
            if (wParam == VK_ESCAPE) forward(L"keyup Escape");
            return 0;
        case WM_LBUTTONDBLCLK:
            Log("view double-click");
            forward(L"dblclick");
            return 0;
        case WM_SETFOCUS:
            Log("view focus");
            return 0;
        case WM_ERASEBKGND:
            // WM_PAINT fills the whole client area, so there is nothing to erase first.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // BeginPaint marks the area as painted; otherwise Windows would send WM_PAINT again
            // and again.
            HDC dc = BeginPaint(window, &paint);
            HBRUSH brush = CreateSolidBrush(PageColour);
            RECT client;
            GetClientRect(window, &client);
            FillRect(dc, &client, brush);
            DeleteObject(brush);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_DESTROY:
            Log("view window destroyed");
            // Ends the message loop in Run, and with it the thread, also when the window went
            // because the player destroyed its parent.
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

void RegisterClasses() {
    // One structure serves both classes. The queue's class is registered first, with neither style
    // nor cursor, since its window is never seen; the rest is then changed for the view.
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = &QueueProc;
    type.hInstance = module;
    type.lpszClassName = QueueClass;
    RegisterClassExW(&type);
    // Without this style a double-click would arrive as two ordinary presses and never be
    // forwarded.
    type.style = CS_DBLCLKS;
    type.lpfnWndProc = &ViewProc;
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.lpszClassName = ViewClass;
    RegisterClassExW(&type);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        module = instance;
        // Must follow the assignment above, since both classes are registered under this module.
        RegisterClasses();
    }
    return TRUE;
}

// The entry point the player calls. It logs the arguments and options, notes whether the movie is
// already in place, makes the task queue if needed, and creates the environment. The answer comes
// later, from the message loop, so a success returned here means only that the request was taken.
extern "C" HRESULT STDMETHODCALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool alwaysTrue, int runtimeType, PCWSTR userDataFolder,
    ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    Log(std::string("CreateEnvironment ") + (alwaysTrue ? "true" : "false") + " runtime " +
        std::to_string(runtimeType) + " options " + (options != nullptr ? "given" : "none") +
        " folder " + Utf8(userDataFolder != nullptr ? userDataFolder : L""));
    if (options != nullptr) {
        // The strings start as null, so one that a getter does not set is logged as empty and can
        // still be passed to CoTaskMemFree, which ignores null.
        LPWSTR arguments = nullptr;
        LPWSTR language = nullptr;
        LPWSTR version = nullptr;
        BOOL singleSignOn = TRUE;
        options->get_AdditionalBrowserArguments(&arguments);
        options->get_Language(&language);
        options->get_TargetCompatibleBrowserVersion(&version);
        options->get_AllowSingleSignOnUsingOSPrimaryAccount(&singleSignOn);
        Log("options: arguments " + Utf8(arguments != nullptr ? arguments : L"") + ", language " +
            Utf8(language != nullptr ? language : L"") + ", version " +
            Utf8(version != nullptr ? version : L"") + ", single sign-on " +
            (singleSignOn ? "on" : "off"));
        // The getters give out copies that belong to the caller, so they are freed once logged.
        CoTaskMemFree(arguments);
        CoTaskMemFree(language);
        CoTaskMemFree(version);
    }
    // The player extracts its movie before it starts the engine, in the folder that holds the
    // user-data folder.
    const std::wstring folder = userDataFolder != nullptr ? userDataFolder : L"";
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(
        (folder.substr(0, folder.find_last_of(L'\\')) + L"\\Nabrix_*.swf").c_str(), &entry);
    Log(search != INVALID_HANDLE_VALUE ? "the temporary movie is there"
                                       : "no temporary movie beside the user-data folder");
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    // Made once, on the thread of the first call, and used again by later ones. A window's
    // messages are handled by the thread that made it, which is what brings every task to the
    // player's thread. HWND_MESSAGE makes it a window for messages only, never shown.
    if (queue == nullptr) {
        queue = CreateWindowExW(0, QueueClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module,
                                nullptr);
    }
    // Keeps the handler until the task has called it; the player may release its own reference as
    // soon as this function returns.
    handler->AddRef();
    // Starts the browser process at once, before the handler hears of anything, and even when the
    // environment is about to fail.
    auto* environment = new FakeEnvironment(userDataFolder != nullptr ? userDataFolder : L"");
    Post([handler, environment] {
        if (const std::optional<HRESULT> failure = FailureOf("environment")) {
            Log("environment fails with " + Hex(*failure));
            // The handler gets no environment. The release below is then the last one and lets the
            // browser process go again.
            handler->Invoke(*failure, nullptr);
        } else {
            handler->Invoke(S_OK, environment);
        }
        // Drops the creator's reference, so the environment lives on only if the handler took one
        // during Invoke.
        environment->Release();
        handler->Release();
    });
    return S_OK;
}
