// The windows of the front end, built in a program that carries only some of the player's
// pictures: each constructor fails part way, after it has made windows of its own, and must leave
// none behind. Prints one line and exits 0 when all is well, 1 otherwise.
#include <windows.h>

#include <cstdio>

#include "app/win32/control_bar.hpp"
#include "app/win32/win32_main_window.hpp"
#include "movie/failure.hpp"

namespace {

// An enumeration callback: the 32-bit API calls it with the stdcall convention, which a lambda
// cannot have.
BOOL CALLBACK CountWindow(HWND, LPARAM counted) {
    ++*reinterpret_cast<int*>(counted);
    return TRUE;
}

int WindowsOfThisThread() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), &CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

int ChildWindowsOf(HWND parent) {
    int count = 0;
    EnumChildWindows(parent, &CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

template <class Build>
bool FailsCleanly(const char* what, Build build, int (*windows)()) {
    const int before = windows();
    try {
        build();
        std::printf("FAIL %s: built although its button pictures are missing\n", what);
        return false;
    } catch (const vorlenta::Failure&) {
    }
    const int after = windows();
    if (after != before) {
        std::printf("FAIL %s: %d window(s) left behind\n", what, after - before);
        return false;
    }
    return true;
}

HWND parent = nullptr;

}  // namespace

int wmain() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    parent = CreateWindowExW(0, L"STATIC", L"parent", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                             nullptr, instance, nullptr);
    if (parent == nullptr) {
        std::printf("FAIL no parent window\n");
        return 1;
    }
    const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    const bool bar = FailsCleanly(
        "the control bar",
        [&] {
            vorlenta::ControlBar failing(instance, parent, font, vorlenta::DpiScale(),
                                         [](vorlenta::BarButton) {});
        },
        [] { return ChildWindowsOf(parent); });
    const bool window = FailsCleanly(
        "the main window", [&] { vorlenta::Win32MainWindow failing(instance, L"Vorlenta"); },
        &WindowsOfThisThread);
    DestroyWindow(parent);
    if (!bar || !window) return 1;
    std::printf("ok   no window outlives a constructor that fails\n");
    return 0;
}
