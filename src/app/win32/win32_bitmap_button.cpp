#include "app/win32/bitmap_button.hpp"

#include <stdexcept>

#include "app/control_bar_layout.hpp"

namespace vorlenta {
namespace {

constexpr COLORREF TransparentColour = RGB(128, 128, 0);  // clOlive

HBITMAP LoadBitmapResource(HINSTANCE instance, int id) {
    auto* bitmap = static_cast<HBITMAP>(
        LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (bitmap == nullptr)
        throw std::runtime_error("A button picture is missing from the program.");
    return bitmap;
}

}  // namespace

BitmapButton::BitmapButton(HINSTANCE instance, HWND parent, int id, const ButtonBitmaps& bitmaps)
    : up_(LoadBitmapResource(instance, bitmaps.up)),
      down_(LoadBitmapResource(instance, bitmaps.down)),
      hotBitmap_(LoadBitmapResource(instance, bitmaps.hot)),
      disabled_(LoadBitmapResource(instance, bitmaps.disabled)) {
    window_ =
        CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 0,
                        ControlBarLayout::ButtonSize, ControlBarLayout::ButtonSize, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (window_ == nullptr)
        throw std::runtime_error("The control bar's buttons cannot be created.");
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    buttonProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
}

BitmapButton::~BitmapButton() {
    if (IsWindow(window_)) {
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(buttonProc_));
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    }
    DeleteObject(up_);
    DeleteObject(down_);
    DeleteObject(hotBitmap_);
    DeleteObject(disabled_);
}

// The standard button knows pressed and disabled; the pointer's presence is ours to follow. The
// leave notice is only a cue to repaint: it is lost when the button captures the mouse for a click
// or the bar disappears under a still pointer, so the picture asks where the pointer really is.
LRESULT CALLBACK BitmapButton::SubclassProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    auto* self = reinterpret_cast<BitmapButton*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_MOUSEMOVE:
            if (!self->tracking_) {
                TRACKMOUSEEVENT leave{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, 0};
                self->tracking_ = TrackMouseEvent(&leave) != FALSE;
                InvalidateRect(window, nullptr, FALSE);
            }
            break;
        case WM_MOUSELEAVE:
        case WM_CAPTURECHANGED:
            self->tracking_ = false;
            InvalidateRect(window, nullptr, FALSE);
            break;
        case WM_ERASEBKGND:
            return 1;
        default:
            break;
    }
    return CallWindowProcW(self->buttonProc_, window, message, wParam, lParam);
}

bool BitmapButton::PointerIsOver() const {
    POINT pointer;
    return GetCursorPos(&pointer) && WindowFromPoint(pointer) == window_;
}

HBITMAP BitmapButton::Current(UINT itemState) const {
    if ((itemState & ODS_DISABLED) != 0) return disabled_;
    if ((itemState & ODS_SELECTED) != 0) return down_;
    if (PointerIsOver()) return hotBitmap_;
    return up_;
}

void BitmapButton::Draw(const DRAWITEMSTRUCT& item) const {
    HDC source = CreateCompatibleDC(item.hDC);
    HGDIOBJ previous = SelectObject(source, Current(item.itemState));
    BITMAP picture{};
    GetObjectW(Current(item.itemState), sizeof picture, &picture);
    GdiTransparentBlt(item.hDC, item.rcItem.left, item.rcItem.top,
                      item.rcItem.right - item.rcItem.left, item.rcItem.bottom - item.rcItem.top,
                      source, 0, 0, picture.bmWidth, picture.bmHeight, TransparentColour);
    SelectObject(source, previous);
    DeleteDC(source);
}

}  // namespace vorlenta
