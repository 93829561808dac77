// The main window told by WM_DPICHANGED that it is now on a monitor of another scale, as Windows
// tells it when the window is moved there: its layout follows in pixels while the controller's
// 96-dpi pixels stay, and at 150 % the bounds the controller saves come back to the pixel.
// Wine has one DPI for every monitor, so the message is sent here. Prints one line and exits 0
// when all is well, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/win32/dpi_scale.hpp"
#include "app/win32/win32_main_window.hpp"

namespace {

using vorlenta::ClientSize;
using vorlenta::Win32MainWindow;

bool failed = false;

void Expect(bool condition, const std::string& what) {
    if (!condition) {
        std::printf("FAIL %s\n", what.c_str());
        failed = true;
    }
}

std::string Text(const RECT& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
           std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

RECT ChildRect(HWND parent, HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Where Windows would put the window at `dpi`: the same design size, scaled. Wine keeps the
// frame of its own DPI, so the frame is the window's present one.
RECT Suggested(HWND window, UINT dpi, ClientSize design) {
    const vorlenta::DpiScale scale(dpi);
    RECT outer;
    RECT client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    const int frameWidth = (outer.right - outer.left) - client.right;
    const int frameHeight = (outer.bottom - outer.top) - client.bottom;
    return RECT{40, 30, 40 + scale.ToPixels(design.width) + frameWidth,
                30 + scale.ToPixels(design.height) + frameHeight};
}

void MoveToDpi(Win32MainWindow& window, UINT dpi, ClientSize design) {
    RECT suggested = Suggested(window.Handle(), dpi, design);
    SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    RECT now;
    GetWindowRect(window.Handle(), &now);
    Expect(EqualRect(&now, &suggested), "at " + std::to_string(dpi) + " dpi the window is at " +
                                            Text(now) + ", not at the suggested " +
                                            Text(suggested));
}

// The bar and its buttons at `scale` times the design: 35 pixels high, buttons of 25 at 4 below
// the group's top of 3.
void ExpectLayout(Win32MainWindow& window, int scale, ClientSize design) {
    const std::string at = " at " + std::to_string(96 * scale) + " dpi";
    RECT client;
    GetClientRect(window.Handle(), &client);
    Expect(client.right == scale * design.width && client.bottom == scale * design.height,
           "the client area is " + Text(client) + at);
    const RECT content = window.ContentArea();
    Expect(content.right == scale * design.width && content.bottom == scale * (design.height - 35),
           "the movie's area is " + Text(content) + at);
    const HWND bar = GetWindow(window.Handle(), GW_CHILD);
    const RECT barRect = ChildRect(window.Handle(), bar);
    Expect(barRect.top == content.bottom && barRect.bottom - barRect.top == scale * 35,
           "the bar is " + Text(barRect) + at);
    int buttons = 0;
    for (HWND button = GetWindow(bar, GW_CHILD); button != nullptr;
         button = GetWindow(button, GW_HWNDNEXT), ++buttons) {
        const RECT place = ChildRect(bar, button);
        Expect(place.top == scale * 7 && place.right - place.left == scale * 25 &&
                   place.bottom - place.top == scale * 25,
               "a button is " + Text(place) + " in the bar" + at);
    }
    Expect(buttons == 3, std::to_string(buttons) + " buttons");
    // The buttons keep the font they are given, as windows of our own classes do not.
    LOGFONTW font{};
    const HWND button = GetWindow(bar, GW_CHILD);
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)), sizeof font, &font);
    Expect(font.lfHeight == -11 * scale,
           "the font is " + std::to_string(font.lfHeight) + " pixels high" + at);
}

}  // namespace

int wmain() {
    Win32MainWindow window(GetModuleHandleW(nullptr), L"Vorlenta");
    const ClientSize design{300, 235};
    window.LayOutControlBar();
    window.FitClientArea(design);
    ExpectLayout(window, 1, design);

    MoveToDpi(window, 192, design);
    ExpectLayout(window, 2, design);
    MoveToDpi(window, 96, design);
    ExpectLayout(window, 1, design);

    // At 150 % a pixel of 100 is 66.67 design pixels, told as 67, which alone would give back
    // 101: the bounds saved on entering full screen must still come back exactly.
    MoveToDpi(window, 144, design);
    SetWindowPos(window.Handle(), nullptr, 100, 100, 701, 500, SWP_NOZORDER | SWP_NOACTIVATE);
    const vorlenta::WindowBounds saved = window.Bounds();
    SetWindowPos(window.Handle(), nullptr, 0, 0, 900, 700, SWP_NOZORDER | SWP_NOACTIVATE);
    window.Restore(saved, window.Bar());
    RECT back;
    GetWindowRect(window.Handle(), &back);
    Expect(Text(back) == "100,100 701x500",
           "the bounds saved at 150 % came back as " + Text(back) + ", not 100,100 701x500");

    window.Destroy();
    if (failed) return 1;
    std::printf("ok   the window follows a change of DPI\n");
    return 0;
}
