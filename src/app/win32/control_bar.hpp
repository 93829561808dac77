#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>

#include "app/client_fit.hpp"
#include "app/control_bar_layout.hpp"
#include "app/main_window.hpp"
#include "app/win32/bitmaps.hpp"
#include "app/win32/dpi_scale.hpp"
#include "app/win32/scoped_gdi.hpp"
#include "app/win32/win32_bitmap_button.hpp"
#include "app/win32/window_object.hpp"
#include "movie/window_fit.hpp"

namespace vorlenta {

// pnl1, the control bar docked along the bottom of the main window, showing img1 stretched; and
// pnl2, the transparent group that places the three buttons. pnl2 has no window of its own: being
// transparent, all it contributes is the buttons' position. Heights and tops are the design's
// 96-dpi pixels, drawn at the scale of the window's DPI.
class ControlBar final : private WindowObject {
public:
    ControlBar(HINSTANCE instance, HWND parent, HFONT font, DpiScale scale,
               std::function<void(BarButton)> clicked);

    // Docks the bar along the bottom of a client area of this size, in pixels.
    void Dock(int clientWidth, int clientHeight);
    // A new DPI, with the font made for it; the next Dock places the bar by it.
    void SetScale(DpiScale scale, HFONT font);

    BarLayout Layout() const { return layout_; }
    int PixelHeight() const { return scale_.ToPixels(layout_.height); }
    // The next Dock places the bar by its height.
    void SetLayout(const BarLayout& layout);
    void ShowPlaybackState(PlaybackState state);

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PlaceButtons();
    void SetFont(HFONT font);
    void Paint();
    void PaintBackdrop(HDC dc, int offsetX, int offsetY) const;
    void DrawButton(const DRAWITEMSTRUCT& item) const;

    ArtworkBitmap backdrop_;  // img1
    DpiScale scale_;
    std::function<void(BarButton)> clicked_;
    // In the order of ControlBarLayout::Buttons; they go before the bar lets go of its window.
    std::array<std::unique_ptr<Win32BitmapButton>, ControlBarLayout::Buttons.size()> buttons_;
    BarLayout layout_{ControlBarHeight, 0};
    int width_ = 0;  // in pixels
};

}  // namespace vorlenta
