/*
 * Creates an owner-drawn Win32 button, replaces its window procedure to follow the pointer, and
 * paints one of four bitmaps chosen at drawing time. SubclassProc finds its object through the
 * window's user data, and the pointer messages it handles only invalidate the button. The picture
 * is picked later, when Draw asks Current, so no stored hover state can go stale on screen.
 */
#include "app/win32/win32_bitmap_button.hpp"

#include "app/control_bar_layout.hpp"
#include "movie/failure.hpp"

namespace vorlenta {
namespace {

constexpr COLORREF TransparentColour = RGB(128, 128, 0);  // clOlive

constexpr char MissingPicture[] = "A button picture is missing from the program.";

}  // namespace

Win32BitmapButton::Win32BitmapButton(HINSTANCE instance, HWND parent, int id, const wchar_t* name,
                                     const ButtonBitmaps& bitmaps)
    : up_(instance, bitmaps.up, MissingPicture),
      down_(instance, bitmaps.down, MissingPicture),
      hot_(instance, bitmaps.hot, MissingPicture),
      disabled_(instance, bitmaps.disabled, MissingPicture) {
    window_ =
        CreateWindowExW(0, L"BUTTON", name, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 0,
                        ControlBarLayout::ButtonSize, ControlBarLayout::ButtonSize, parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (window_ == nullptr) throw Failure("The control bar's buttons cannot be created.");
    // The pointer goes in before the procedure is replaced, because SubclassProc uses it without a
    // null check on every message.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    buttonProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
}

Win32BitmapButton::~Win32BitmapButton() {
    // A parent that is destroyed takes its child windows along, so the button may already be gone.
    // If not, the old procedure returns first, before the pointer that SubclassProc needs is
    // cleared.
    if (IsWindow(window_)) {
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(buttonProc_));
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    }
}

// The standard button knows pressed and disabled; the pointer's presence is ours to follow. The
// leave notice is only a cue to repaint: it is lost when the button captures the mouse for a click
// or the bar disappears under a still pointer, so the picture asks where the pointer really is.
LRESULT CALLBACK Win32BitmapButton::SubclassProc(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
    auto* self = reinterpret_cast<Win32BitmapButton*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_MOUSEMOVE:
            if (!self->tracking_) {
                TRACKMOUSEEVENT leave{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, 0};
                // A leave request serves once, so each entry makes a new one. If it fails,
                // tracking_ stays false and the next move tries again.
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

bool Win32BitmapButton::PointerIsOver() const {
    POINT pointer;
    return GetCursorPos(&pointer) && WindowFromPoint(pointer) == window_;
}

const ArtworkBitmap& Win32BitmapButton::Current(UINT itemState) const {
    // The order matters: a disabled button never looks pressed, and a pressed one shows Down
    // although the pointer is over it too.
    if ((itemState & ODS_DISABLED) != 0) return disabled_;
    if ((itemState & ODS_SELECTED) != 0) return down_;
    if (PointerIsOver()) return hot_;
    return up_;
}

void Win32BitmapButton::Draw(const DRAWITEMSTRUCT& item, const DpiScale& scale) const {
    const BitmapSource face(item.hDC, Current(item.itemState).For(scale));
    GdiTransparentBlt(item.hDC, item.rcItem.left, item.rcItem.top,
                      item.rcItem.right - item.rcItem.left, item.rcItem.bottom - item.rcItem.top,
                      face.Dc(), 0, 0, face.Width(), face.Height(), TransparentColour);
}

}  // namespace vorlenta
