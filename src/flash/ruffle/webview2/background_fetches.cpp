/*
 * Runs each network request on a thread of its own and brings the result back to the thread that
 * made the object. Start packs the request and its callback into one heap Fetch, Run fills in the
 * answer and posts the Fetch's pointer to a message-only window, and Receive runs the callback and
 * frees the Fetch. The thread that made the object must keep pumping messages, or no answer is
 * heard.
 */
#include "flash/ruffle/webview2/background_fetches.hpp"

#include <memory>
#include <utility>

#include "movie/failure.hpp"

namespace vorlenta {
namespace {

constexpr wchar_t WindowClass[] = L"VorlentaBackgroundFetches";
constexpr UINT FetchAnswered = WM_APP + 1;

}  // namespace

struct BackgroundFetches::Fetch {
    HWND window;
    NetworkAddress address;
    std::wstring method;
    std::vector<std::byte> body;
    std::wstring contentType;
    Answered answered;
    std::optional<NetworkAnswer> answer;
};

BackgroundFetches::BackgroundFetches() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = &BackgroundFetches::Receive;
    type.hInstance = instance;
    type.lpszClassName = WindowClass;
    WNDCLASSEXW existing{};
    // A window class is registered once per process, so a second object finds it there and uses it
    // again. A registration that fails shows up below, when the window cannot be made.
    if (!GetClassInfoExW(instance, WindowClass, &existing)) RegisterClassExW(&type);
    window_ = CreateWindowExW(0, WindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                              nullptr);
    if (window_ == nullptr) {
        throw Failure(
            "The player cannot make the window that takes the network's "
            "answers to the movie.");
    }
}

BackgroundFetches::~BackgroundFetches() {
    DestroyWindow(window_);
}

void BackgroundFetches::Start(NetworkAddress address, std::wstring method,
                              std::vector<std::byte> body, std::wstring contentType,
                              Answered answered) {
    auto fetch = std::make_unique<Fetch>(Fetch{window_, std::move(address), std::move(method),
                                               std::move(body), std::move(contentType),
                                               std::move(answered), std::nullopt});
    const HANDLE thread =
        CreateThread(nullptr, 0, &BackgroundFetches::Run, fetch.get(), 0, nullptr);
    if (thread == nullptr) {
        fetch->answered(std::nullopt);
        return;
    }
    CloseHandle(thread);
    // Given up only once the thread exists; on the path above the pointer still frees the Fetch.
    // The thread may have finished with it by now, which does no harm, since release() does not
    // touch the object.
    fetch.release();
}

DWORD WINAPI BackgroundFetches::Run(void* data) {
    auto* fetch = static_cast<Fetch*>(data);
    fetch->answer =
        FetchFromNetwork(fetch->address, fetch->method.c_str(), fetch->body, fetch->contentType);
    // With the window gone the player is closing: the answer has nobody to go to.
    if (!PostMessageW(fetch->window, FetchAnswered, 0, reinterpret_cast<LPARAM>(fetch))) {
        delete fetch;
    }
    return 0;
}

LRESULT CALLBACK BackgroundFetches::Receive(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    if (message != FetchAnswered) return DefWindowProcW(window, message, wParam, lParam);
    // Takes back the ownership that Run gave away with the message, so the Fetch is freed after
    // its callback.
    const std::unique_ptr<Fetch> fetch(reinterpret_cast<Fetch*>(lParam));
    fetch->answered(std::move(fetch->answer));
    return 0;
}

}  // namespace vorlenta
