#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "flash/ruffle/network_request.hpp"
#include "flash/ruffle/webview2/network_fetch.hpp"

namespace vorlenta {

// Requests to servers, each sent and waited for on a thread of its own, so that a slow server
// never holds up the window; each answer's head is handed back on the thread that made this
// object, through its message loop.
class BackgroundFetches {
public:
    using Answered = std::function<void(std::optional<NetworkAnswer>)>;

    // Throws when the window that takes the answers cannot be made.
    BackgroundFetches();
    // Answers still on their way are dropped; their threads end by themselves.
    ~BackgroundFetches();
    BackgroundFetches(const BackgroundFetches&) = delete;
    BackgroundFetches& operator=(const BackgroundFetches&) = delete;

    // Sends the request; `answered` hears what came, later, on this object's thread. Answered at
    // once with nullopt when no thread can be started.
    void Start(NetworkAddress address, std::wstring method, std::vector<std::byte> body,
               std::wstring contentType, Answered answered);

private:
    struct Fetch;
    static DWORD WINAPI Run(void* fetch);
    static LRESULT CALLBACK Receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
};

}  // namespace vorlenta
