#include "app/win32/control_bar.hpp"

#include <stdexcept>

#include "app/control_bar_layout.hpp"
#include "app/win32/resource_ids.h"
#include "app/win32/window_class.hpp"

namespace vorlenta {
namespace {

constexpr wchar_t ClassName[] = L"VorlentaControlBar";

void RegisterBarClass(HINSTANCE instance, WNDPROC procedure) {
    RegisterWindowClassOnce(DoubleClickWindowClass(instance, ClassName, procedure),
                            "The control bar cannot be created.");
}

int ButtonIndex(BarButton button) {
    switch (button) {
        case BarButton::Play:
            return 0;
        case BarButton::FullSize:
            return 1;
        case BarButton::Stop:
            return 2;
    }
    return 0;
}

}  // namespace

ControlBar::ControlBar(HINSTANCE instance, HWND parent, HFONT font,
                       std::function<void(BarButton)> clicked)
    : clicked_(std::move(clicked)) {
    backdrop_ = static_cast<HBITMAP>(
        LoadImageW(instance, MAKEINTRESOURCEW(IDB_BAR), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (backdrop_ == nullptr) throw std::runtime_error("The control bar's picture is missing.");
    RegisterBarClass(instance, &WindowProc);
    window_ =
        CreateWindowExW(0, ClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                        ControlBarLayout::DesignWidth, height_, parent, nullptr, instance, this);
    if (window_ == nullptr) throw std::runtime_error("The control bar cannot be created.");
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    // Created in tab order: btnplay, btnfullsize, btnstop.
    play_ = std::make_unique<BitmapButton>(
        instance, window_, IDC_PLAY,
        ButtonBitmaps{IDB_PLAY_UP, IDB_PLAY_DOWN, IDB_PLAY_HOT, IDB_PLAY_DISABLED});
    fullSize_ = std::make_unique<BitmapButton>(
        instance, window_, IDC_FULLSIZE,
        ButtonBitmaps{IDB_FULLSIZE_UP, IDB_FULLSIZE_DOWN, IDB_FULLSIZE_HOT, IDB_FULLSIZE_DISABLED});
    stop_ = std::make_unique<BitmapButton>(
        instance, window_, IDC_STOP,
        ButtonBitmaps{IDB_STOP_UP, IDB_STOP_DOWN, IDB_STOP_HOT, IDB_STOP_DISABLED});
    for (const auto* button : {play_.get(), fullSize_.get(), stop_.get()}) {
        SendMessageW(button->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
}

ControlBar::~ControlBar() {
    play_.reset();
    fullSize_.reset();
    stop_.reset();
    if (IsWindow(window_)) SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DeleteObject(backdrop_);
}

void ControlBar::Dock(int clientWidth, int clientHeight) {
    width_ = ControlBarLayout::BarWidth(clientWidth);
    SetWindowPos(window_, nullptr, 0, clientHeight - height_, width_, height_,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceButtons();
}

void ControlBar::SetGroupTop(int top) {
    groupTop_ = top;
    PlaceButtons();
}

void ControlBar::PlaceButtons() {
    const int groupLeft = ControlBarLayout::GroupLeft(width_);
    const BitmapButton* buttons[] = {play_.get(), fullSize_.get(), stop_.get()};
    for (int index = 0; index < 3; ++index) {
        SetWindowPos(buttons[index]->Handle(), nullptr,
                     groupLeft + ControlBarLayout::ButtonLefts[index],
                     groupTop_ + ControlBarLayout::ButtonTop, ControlBarLayout::ButtonSize,
                     ControlBarLayout::ButtonSize, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(window_, nullptr, FALSE);
}

const BitmapButton& ControlBar::Button(BarButton button) const {
    const BitmapButton* buttons[] = {play_.get(), fullSize_.get(), stop_.get()};
    return *buttons[ButtonIndex(button)];
}

void ControlBar::SetButtonEnabled(BarButton button, bool enabled) {
    EnableWindow(Button(button).Handle(), enabled ? TRUE : FALSE);
}

bool ControlBar::IsButtonEnabled(BarButton button) const {
    return IsWindowEnabled(Button(button).Handle()) != FALSE;
}

LRESULT CALLBACK ControlBar::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<ControlBar*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || self->window_ != window) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->Handle(message, wParam, lParam);
}

LRESULT ControlBar::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_DRAWITEM:
            DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                switch (LOWORD(wParam)) {
                    case IDC_PLAY:
                        clicked_(BarButton::Play);
                        return 0;
                    case IDC_FULLSIZE:
                        clicked_(BarButton::FullSize);
                        return 0;
                    case IDC_STOP:
                        clicked_(BarButton::Stop);
                        return 0;
                    default:
                        break;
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
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(source, backdrop_);
    BITMAP picture{};
    GetObjectW(backdrop_, sizeof picture, &picture);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, -offsetX, -offsetY, width_, height_, source, 0, 0, picture.bmWidth,
               picture.bmHeight, SRCCOPY);
    SelectObject(source, previous);
    DeleteDC(source);
}

void ControlBar::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    if (doubleBuffered_) {
        HDC buffer = CreateCompatibleDC(dc);
        HBITMAP surface = CreateCompatibleBitmap(dc, width_, height_);
        HGDIOBJ previous = SelectObject(buffer, surface);
        PaintBackdrop(buffer, 0, 0);
        BitBlt(dc, 0, 0, width_, height_, buffer, 0, 0, SRCCOPY);
        SelectObject(buffer, previous);
        DeleteObject(surface);
        DeleteDC(buffer);
    } else {
        PaintBackdrop(dc, 0, 0);
    }
    EndPaint(window_, &paint);
}

// The button is drawn off screen over the bar's own picture, so that its olive pixels show the
// bar and nothing flickers.
void ControlBar::DrawButton(const DRAWITEMSTRUCT& item) const {
    const BitmapButton* button = nullptr;
    for (const auto* candidate : {play_.get(), fullSize_.get(), stop_.get()}) {
        if (candidate != nullptr && candidate->Handle() == item.hwndItem) button = candidate;
    }
    if (button == nullptr) return;

    const int width = item.rcItem.right - item.rcItem.left;
    const int height = item.rcItem.bottom - item.rcItem.top;
    RECT place;
    GetWindowRect(item.hwndItem, &place);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&place), 2);

    HDC buffer = CreateCompatibleDC(item.hDC);
    HBITMAP surface = CreateCompatibleBitmap(item.hDC, width, height);
    HGDIOBJ previous = SelectObject(buffer, surface);
    PaintBackdrop(buffer, place.left, place.top);
    DRAWITEMSTRUCT offscreen = item;
    offscreen.hDC = buffer;
    offscreen.rcItem = RECT{0, 0, width, height};
    button->Draw(offscreen);
    BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, width, height, buffer, 0, 0, SRCCOPY);
    SelectObject(buffer, previous);
    DeleteObject(surface);
    DeleteDC(buffer);
}

}  // namespace vorlenta
