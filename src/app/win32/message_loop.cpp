/*
 * Runs the thread's message loop within the window's RunLoop, showing each message to the window
 * before dispatching it.
 */
#include "app/win32/message_loop.hpp"

#include <windows.h>

namespace vorlenta {
namespace {

QueuedMessage Describe(const MSG& message) {
    switch (message.message) {
        case WM_KEYDOWN:
            return QueuedMessage{MessageKind::KeyDown, static_cast<unsigned>(message.wParam)};
        case WM_KEYUP:
            return QueuedMessage{MessageKind::KeyUp, static_cast<unsigned>(message.wParam)};
        case WM_LBUTTONDBLCLK:
            return QueuedMessage{MessageKind::LeftButtonDoubleClick, 0};
        default:
            return QueuedMessage{};
    }
}

}  // namespace

int RunMessageLoop(Win32MainWindow& window) {
    int status = window.ExitStatus();
    window.RunLoop([&] {
        MSG message;
        BOOL got;
        // GetMessageW returns 0 for WM_QUIT and -1 on an error; a plain truth test would dispatch
        // a message that was never received.
        while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
            if (got == -1) break;
            window.MessageQueued(Describe(message));
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // WM_QUIT carries the exit code in wParam; after an error there is none, so the window's
        // own status stands in.
        status = got == 0 ? static_cast<int>(message.wParam) : window.ExitStatus();
    });
    return status;
}

}  // namespace vorlenta
