#include "app/win32/message_loop.hpp"

#include <windows.h>

#include "app/event_dispatch.hpp"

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

int RunMessageLoop(Win32MainWindow& window, TMainForm& form) {
    window.SetLoopRunning(true);
    MSG message;
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
        if (got == -1) break;
        if (window.HookInstalled()) {
            bool handled = false;
            const QueuedMessage queued = Describe(message);
            DispatchEvent(window, [&] { form.MyOnMessage(queued, handled); });
            if (handled) continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    window.SetLoopRunning(false);
    return got == 0 ? static_cast<int>(message.wParam) : window.ExitStatus();
}

}  // namespace vorlenta
