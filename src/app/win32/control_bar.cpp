/*
 * Creates the bar's window and its three buttons, places them at the window's DPI and paints both
 * from one backdrop picture. Positions are computed in the design's 96-dpi pixels and converted
 * just before they reach Windows; width_, set by Dock, and layout_, set by SetLayout, feed both
 * placing and painting. The buttons are children of the bar, so their clicks and drawing requests
 * arrive in OnMessage, which passes clicks to the callback and drawing to DrawButton.
 */
#include "app/win32/control_bar.hpp"

#include <algorithm>

#include "app/win32/bitmaps.hpp"
#include "app/win32/resource_ids.h"
#include "app/win32/window_class.hpp"
#include "movie/failure.hpp"

namespace vorlenta {
namespace {

constexpr wchar_t ClassName[] = L"VorlentaControlBar";

// The button's id, its name to the user and to a screen reader, and its pictures.
struct ButtonResources {
    int id;
    const wchar_t* name;
    ButtonBitmaps bitmaps;
};

ButtonResources ResourcesOf(BarButton button) {
    switch (button) {
        case BarButton::Play:
            return {
                IDC_PLAY, L"Play", {IDB_PLAY_UP, IDB_PLAY_DOWN, IDB_PLAY_HOT, IDB_PLAY_DISABLED}};
        case BarButton::FullSize:
            return {IDC_FULLSIZE,
                    L"Full size",
                    {IDB_FULLSIZE_UP, IDB_FULLSIZE_DOWN, IDB_FULLSIZE_HOT, IDB_FULLSIZE_DISABLED}};
        // Stop leaves the switch for the return below it, so that every path through the function
        // returns a value.
        case BarButton::Stop:
            break;
    }
    return {IDC_STOP, L"Stop", {IDB_STOP_UP, IDB_STOP_DOWN, IDB_STOP_HOT, IDB_STOP_DISABLED}};
}

}  // namespace

ControlBar::ControlBar(HINSTANCE instance, HWND parent, HFONT font, DpiScale scale,
                       std::function<void(BarButton)> clicked)
    : backdrop_(instance, IDB_BAR, "The control bar's picture is missing."),
      scale_(scale),
      clicked_(std::move(clicked)) {
    RegisterWindowClassOnce(DoubleClickWindowClass(instance, ClassName),
                            "The control bar cannot be created.");
    // The bar's window must exist before the buttons, which take window_ as their parent.
    if (Create(0, ClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
               scale_.ToPixels(ControlBarLayout::DesignWidth), PixelHeight(), parent,
               instance) == nullptr) {
        throw Failure("The control bar cannot be created.");
    }

    // Created in tab order.
    for (std::size_t index = 0; index < buttons_.size(); ++index) {
        const ButtonResources resources = ResourcesOf(ControlBarLayout::Buttons[index].button);
        buttons_[index] = std::make_unique<Win32BitmapButton>(instance, window_, resources.id,
                                                              resources.name, resources.bitmaps);
    }
    // Only now are all the buttons there: SetFont dereferences each of them without a null check.
    SetFont(font);
}

void ControlBar::SetFont(HFONT font) {
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const auto& button : buttons_) {
        SendMessageW(button->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
}

void ControlBar::SetScale(DpiScale scale, HFONT font) {
    // Nothing moves here: the bar and its buttons keep their old pixel sizes until Dock runs.
    scale_ = scale;
    SetFont(font);
}

// ControlBarLayout's width in pixels; its centring of the group in the design's pixels, so that
// the group sits where it would at 96 dpi, scaled.
void ControlBar::Dock(int clientWidth, int clientHeight) {
    // In a client area narrower than the minimum the bar keeps its minimum width and runs past the
    // right edge.
    width_ = std::max(clientWidth, scale_.ToPixels(ControlBarLayout::MinWidth));
    SetWindowPos(window_, nullptr, 0, clientHeight - PixelHeight(), width_, PixelHeight(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceButtons();
}

void ControlBar::SetLayout(const BarLayout& layout) {
    layout_ = layout;
    PlaceButtons();
}

void ControlBar::PlaceButtons() {
    // At 144 dpi a bar 1200 pixels wide is 800 design pixels; the group is centred in those 800,
    // and each button's left edge is then scaled by 1.5.
    const int groupLeft = ControlBarLayout::GroupLeft(scale_.ToDesign(width_));
    const int size = scale_.ToPixels(ControlBarLayout::ButtonSize);
    for (std::size_t index = 0; index < buttons_.size(); ++index) {
        SetWindowPos(buttons_[index]->Handle(), nullptr,
                     scale_.ToPixels(groupLeft + ControlBarLayout::Buttons[index].left),
                     scale_.ToPixels(layout_.buttonGroupTop + ControlBarLayout::ButtonTop), size,
                     size, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The whole bar is repainted, since the backdrop stretches with its size; no erasing is asked
    // for, as Paint covers everything.
    InvalidateRect(window_, nullptr, FALSE);
}

// Play can be pressed only while stopped, Stop and Full size only while playing.
void ControlBar::ShowPlaybackState(PlaybackState state) {
    for (std::size_t index = 0; index < buttons_.size(); ++index) {
        const bool isPlay = ControlBarLayout::Buttons[index].button == BarButton::Play;
        // The two sides agree for Play when stopped and for the other two when not: stopped gives
        // true == true for Play, true == false for Stop.
        const bool enabled = (state == PlaybackState::Stopped) == isPlay;
        EnableWindow(buttons_[index]->Handle(), enabled ? TRUE : FALSE);
    }
}

LRESULT ControlBar::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            // Claims the background as erased, so that Windows does not fill it before Paint and
            // cause a flash.
            return 1;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_DRAWITEM:
            DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                for (const ControlBarLayout::Place& place : ControlBarLayout::Buttons) {
                    // The control id in the low word is matched against the same table the buttons
                    // were created from, so ids and buttons cannot drift apart.
                    if (LOWORD(wParam) == ResourcesOf(place.button).id) {
                        clicked_(place.button);
                        return 0;
                    }
                }
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

// img1 stretched over the whole bar; offset so that a button can show the part behind it.
void ControlBar::PaintBackdrop(HDC dc, int offsetX, int offsetY) const {
    StretchBitmap(dc, backdrop_.For(scale_),
                  RECT{-offsetX, -offsetY, width_ - offsetX, PixelHeight() - offsetY});
}

void ControlBar::Paint() {
    const ScopedPaint paint(window_);
    const OffscreenBuffer buffer(paint.Dc(), width_, PixelHeight());
    PaintBackdrop(buffer.Dc(), 0, 0);
    buffer.CopyTo(0, 0);
}

// The button is drawn off screen over the bar's own picture, so that its olive pixels show the
// bar and nothing flickers.
void ControlBar::DrawButton(const DRAWITEMSTRUCT& item) const {
    const Win32BitmapButton* button = nullptr;
    for (const auto& candidate : buttons_) {
        // Entries are still null while the constructor is creating the buttons, and a drawing
        // request may come in that time.
        if (candidate != nullptr && candidate->Handle() == item.hwndItem) button = candidate.get();
    }
    if (button == nullptr) return;

    const int width = item.rcItem.right - item.rcItem.left;
    const int height = item.rcItem.bottom - item.rcItem.top;
    RECT place;
    GetWindowRect(item.hwndItem, &place);
    // Treats the rectangle as two points and turns them from screen coordinates into the bar's,
    // which PaintBackdrop takes as its offset.
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&place), 2);

    const OffscreenBuffer buffer(item.hDC, width, height);
    PaintBackdrop(buffer.Dc(), place.left, place.top);
    // The copy keeps the item's state and id for Draw; only the target and the rectangle change,
    // to the buffer and its origin.
    DRAWITEMSTRUCT offscreen = item;
    offscreen.hDC = buffer.Dc();
    offscreen.rcItem = RECT{0, 0, width, height};
    button->Draw(offscreen, scale_);
    buffer.CopyTo(item.rcItem.left, item.rcItem.top);
}

}  // namespace vorlenta
