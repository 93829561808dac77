#pragma once

#include <windows.h>

#include "app/win32/bitmaps.hpp"
#include "app/win32/dpi_scale.hpp"

namespace vorlenta {

// The four pictures of a bitmap button, 24-bit, with olive as the transparent colour.
struct ButtonBitmaps {
    int up = 0;
    int down = 0;
    int hot = 0;
    int disabled = 0;
};

// A push button drawn from four bitmaps: Disabled while disabled (a disabled window gets no
// clicks), Down while pressed, Hot while the pointer is over it, Up otherwise. Its parent
// forwards WM_DRAWITEM to Draw and paints what shows through the transparent pixels. Its text,
// never drawn, is its name to a screen reader.
class Win32BitmapButton {
public:
    Win32BitmapButton(HINSTANCE instance, HWND parent, int id, const wchar_t* name,
                      const ButtonBitmaps& bitmaps);
    ~Win32BitmapButton();

    Win32BitmapButton(const Win32BitmapButton&) = delete;
    Win32BitmapButton& operator=(const Win32BitmapButton&) = delete;

    HWND Handle() const { return window_; }
    // Drawn from the pictures made for `scale`.
    void Draw(const DRAWITEMSTRUCT& item, const DpiScale& scale) const;

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool PointerIsOver() const;
    const ArtworkBitmap& Current(UINT itemState) const;

    HWND window_ = nullptr;
    WNDPROC buttonProc_ = nullptr;
    bool tracking_ = false;  // a leave notice is due
    ArtworkBitmap up_;
    ArtworkBitmap down_;
    ArtworkBitmap hot_;
    ArtworkBitmap disabled_;
};

}  // namespace vorlenta
