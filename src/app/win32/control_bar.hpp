#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "app/main_window.hpp"
#include "app/win32/bitmap_button.hpp"

namespace vorlenta {

// pnl1, the control bar docked along the bottom of the main window, showing img1 stretched; and
// pnl2, the transparent group that places the three buttons. pnl2 has no window of its own: being
// transparent, all it contributes is the buttons' position.
class ControlBar {
public:
    ControlBar(HINSTANCE instance, HWND parent, HFONT font, std::function<void(BarButton)> clicked);
    ~ControlBar();

    ControlBar(const ControlBar&) = delete;
    ControlBar& operator=(const ControlBar&) = delete;

    // Docks the bar along the bottom of a client area of this size.
    void Dock(int clientWidth, int clientHeight);

    int Height() const { return height_; }
    void SetHeight(int height) { height_ = height; }
    int GroupTop() const { return groupTop_; }
    void SetGroupTop(int top);
    void EnableDoubleBuffering() { doubleBuffered_ = true; }

    void SetButtonEnabled(BarButton button, bool enabled);
    bool IsButtonEnabled(BarButton button) const;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void PlaceButtons();
    void Paint();
    void PaintBackdrop(HDC dc, int offsetX, int offsetY) const;
    void DrawButton(const DRAWITEMSTRUCT& item) const;
    const BitmapButton& Button(BarButton button) const;

    HWND window_ = nullptr;
    HBITMAP backdrop_ = nullptr;  // img1
    std::function<void(BarButton)> clicked_;
    std::unique_ptr<BitmapButton> play_;
    std::unique_ptr<BitmapButton> fullSize_;
    std::unique_ptr<BitmapButton> stop_;
    int height_ = 35;
    int width_ = 0;
    int groupTop_ = 0;
    bool doubleBuffered_ = false;
};

}  // namespace vorlenta
