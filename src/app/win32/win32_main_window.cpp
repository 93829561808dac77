/*
 * Runs the player's top-level window: it creates the frame and control bar, keeps the content area
 * in step with size and DPI, and switches between framed and full-screen display. Windows messages
 * enter through OnMessage, and size or scale changes lead to Layout, which docks the bar and
 * reports the remaining area through events_. Callers pass most sizes in design units, and scale_
 * converts them, so it must be current before anything is measured or placed. Destruction reports
 * to the form first, then detaches the object from its window and posts the quit message.
 */
#include "app/win32/win32_main_window.hpp"

#include <shellapi.h>

#include <algorithm>

#include "app/client_fit.hpp"
#include "app/control_bar_layout.hpp"
#include "app/form_design.hpp"
#include "app/link_address.hpp"
#include "app/win32/bitmaps.hpp"
#include "app/win32/open_or_cancel_box.hpp"
#include "app/win32/resource_ids.h"
#include "app/win32/window_class.hpp"
#include "movie/failure.hpp"
#include "movie/wide_text_win32.hpp"

namespace vorlenta {
namespace {

constexpr wchar_t ClassName[] = L"VorlentaMainForm";
// WS_CLIPCHILDREN keeps Paint's full-area copy from drawing over the child windows.
constexpr DWORD SizeableStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD BorderlessStyle = WS_POPUP | WS_CLIPCHILDREN;
// SetFrameStyle clears these bits before it adds a new style, so either frame can replace the
// other while the visible and maximised bits survive.
constexpr DWORD BorderStyles = WS_OVERLAPPEDWINDOW | WS_POPUP;

void RegisterFormClass(HINSTANCE instance) {
    WNDCLASSEXW type = DoubleClickWindowClass(instance, ClassName);
    type.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_VORLENTA), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXICON),
                                               GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    type.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_VORLENTA),
                                                 IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterWindowClassOnce(type, "The main window cannot be created.");
}

// Tahoma 8 points: -11 pixels at 96 dots per inch.
ScopedFont FormFont(DpiScale scale) {
    // A negative height asks for the character height without internal leading. At 192 dpi, -11
    // becomes -22.
    return ScopedFont(CreateFontW(scale.ToPixels(-11), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                  ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma"));
}

}  // namespace

// The initialisers depend on the declaration order: scale_ has to be ready before FormFont uses it
// for font_.
Win32MainWindow::Win32MainWindow(HINSTANCE instance, std::wstring applicationTitle)
    : instance_(instance),
      applicationTitle_(std::move(applicationTitle)),
      scale_(SystemDpi()),
      font_(FormFont(scale_)),
      backdrop_(instance, IDB_BACKDROP, "The window's backdrop is missing.") {
    RegisterFormClass(instance);
    const SIZE outer = OuterSizeForDpi(SizeableStyle, 0, scale_.ToPixels(FormDesign::ClientWidth),
                                       scale_.ToPixels(FormDesign::ClientHeight), scale_.Dpi());
    // Creation already sends messages to OnMessage while bar_ is still null. Layout returns early
    // for them, which is why the constructor calls it again at its end.
    if (Create(0, ClassName, L"Vorlenta", SizeableStyle, scale_.ToPixels(FormDesign::Left),
               scale_.ToPixels(FormDesign::Top), outer.cx, outer.cy, nullptr,
               instance) == nullptr) {
        throw Failure("The main window cannot be created.");
    }
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    // The callback looks up events_ at each click, so SetEvents may be called after construction.
    bar_ = std::make_unique<ControlBar>(instance, window_, font_.Get(), scale_,
                                        [this](BarButton button) {
                                            if (events_.form.clicked) events_.form.clicked(button);
                                        });
    // The monitor the window opened on can have a DPI of its own.
    if (const UINT dpi = WindowDpi(window_); dpi != scale_.Dpi()) {
        ApplyDpi(dpi);
        FitClientArea(ClientSize{FormDesign::ClientWidth, FormDesign::ClientHeight});
    }
    Layout();
}

// The window goes while this object, which runs it, is still whole.
Win32MainWindow::~Win32MainWindow() {
    Destroy();
}

void Win32MainWindow::Destroy() {
    // DestroyWindow runs the WM_DESTROY branch before it returns. After that the handle names no
    // window, so a later call, such as the destructor's, does nothing.
    if (IsWindow(window_)) DestroyWindow(window_);
}

RECT Win32MainWindow::ContentArea() const {
    RECT client;
    GetClientRect(window_, &client);
    // A client area lower than the bar gives an empty rectangle, not an inverted one: 40 pixels
    // less a 60-pixel bar is -20, which is raised to 0.
    client.bottom = std::max(client.top, client.bottom - bar_->PixelHeight());
    return client;
}

// poScreenCenter: the whole screen, not the work area, as the form's own size stands now.
void Win32MainWindow::ShowCentred(int showCommand) {
    const WindowBounds bounds = PixelBounds();
    // A window 800 pixels wide on a 1920-pixel screen gets left = 560. One larger than the screen
    // gets a negative position and overhangs both sides equally.
    const int left = (GetSystemMetrics(SM_CXSCREEN) - bounds.width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - bounds.height) / 2;
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
}

void Win32MainWindow::SetCaption(const std::string& utf8Caption) {
    SetWindowTextW(window_, WideFromUtf8(utf8Caption).c_str());
}

WindowFrame Win32MainWindow::Frame() const {
    RECT client;
    GetClientRect(window_, &client);
    const WindowBounds outer = PixelBounds();
    // The pixel difference is taken first and converted once, so only one rounding enters: 816
    // outer less 800 client is 16 at 96 dpi.
    return WindowFrame{scale_.ToDesign(outer.width - (client.right - client.left)),
                       scale_.ToDesign(outer.height - (client.bottom - client.top))};
}

void Win32MainWindow::FitClientArea(ClientSize size) {
    // The styles are read from the window as it stands, so the frame added to the client size is
    // the one it has now, with or without borders.
    const auto style = static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE));
    const auto extendedStyle = static_cast<DWORD>(GetWindowLongW(window_, GWL_EXSTYLE));
    const SIZE outer = OuterSizeForDpi(style, extendedStyle, scale_.ToPixels(size.width),
                                       scale_.ToPixels(size.height), scale_.Dpi());
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

WindowBounds Win32MainWindow::PixelBounds() const {
    RECT outer;
    GetWindowRect(window_, &outer);
    // WindowBounds is filled in the order top, left, height, width, unlike a RECT.
    return WindowBounds{outer.top, outer.left, outer.bottom - outer.top, outer.right - outer.left};
}

WindowBounds Win32MainWindow::Bounds() const {
    const WindowBounds pixels = PixelBounds();
    const WindowBounds design{scale_.ToDesign(pixels.top), scale_.ToDesign(pixels.left),
                              scale_.ToDesign(pixels.height), scale_.ToDesign(pixels.width)};
    // Kept for PixelsOf, which lets Restore return to the exact pixels. Each call replaces the
    // pair kept before.
    told_ = ToldBounds{scale_, design, pixels};
    return design;
}

int Win32MainWindow::PixelsOf(int design, int WindowBounds::*field) const {
    // At 125 percent, with rounding to nearest, 102 and 103 pixels both become 82 design units, so
    // conversion back cannot hit both. The remembered pixels settle it, provided the scale is
    // unchanged. Each field is compared alone, so changing one leaves the others exact.
    if (told_ && told_->scale == scale_ && told_->design.*field == design) {
        return told_->pixels.*field;
    }
    return scale_.ToPixels(design);
}

void Win32MainWindow::MoveTo(int left, int top, int width, int height) {
    SetWindowPos(window_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32MainWindow::LayOutControlBar() {
    SetBarLayout({ControlBarHeight, ControlBarLayout::GroupTop});
}

void Win32MainWindow::SetBarLayout(const BarLayout& bar) {
    bar_->SetLayout(bar);
    Layout();
}

// Windows keeps using the old frame until SetWindowPos is called with SWP_FRAMECHANGED, so each
// caller must follow with that.
void Win32MainWindow::SetFrameStyle(DWORD style) {
    const auto current = static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE));
    SetWindowLongW(window_, GWL_STYLE, static_cast<LONG>((current & ~BorderStyles) | style));
}

void Win32MainWindow::EnterFullScreen() {
    ShowWindow(window_, SW_MAXIMIZE);
    // A height of 0 gives the bar's space to the content, while the position of the button group
    // is carried over unchanged.
    SetBarLayout({0, bar_->Layout().buttonGroupTop});
    SetFrameStyle(BorderlessStyle);
    // SetFrameStyle leaves the maximised bit alone, so this still tells whether SW_MAXIMIZE took
    // effect. If it did not, the other branch keeps the bounds and only refreshes the frame.
    if (IsZoomed(window_)) {
        // Maximised without a frame means the whole monitor, as a newly created window would get.
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
        // rcMonitor includes the strip under the taskbar, which rcWork would leave out.
        const RECT& screen = monitor.rcMonitor;
        SetWindowPos(window_, nullptr, screen.left, screen.top, screen.right - screen.left,
                     screen.bottom - screen.top, SWP_FRAMECHANGED | SWP_NOZORDER);
    } else {
        SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    }
}

// The bounds are the outer ones, frame included: they are set while the window has none, and
// the frame comes back inside them.
void Win32MainWindow::Restore(const WindowBounds& bounds, const BarLayout& bar) {
    SetBarLayout(bar);
    // Leaving the maximised state puts the window back at the place Windows remembered, so this
    // must come before MoveTo sets the wanted bounds.
    if (IsZoomed(window_)) ShowWindow(window_, SW_RESTORE);
    MoveTo(PixelsOf(bounds.left, &WindowBounds::left), PixelsOf(bounds.top, &WindowBounds::top),
           PixelsOf(bounds.width, &WindowBounds::width),
           PixelsOf(bounds.height, &WindowBounds::height));
    SetFrameStyle(SizeableStyle);
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

bool Win32MainWindow::IsShowing() const {
    return IsWindowVisible(window_) != FALSE;
}

ScreenRect Win32MainWindow::WorkArea() const {
    // This is the primary monitor's area without the taskbar, converted at this window's scale. If
    // the call fails, the rectangle stays all zero.
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return ScreenRect{scale_.ToDesign(area.left), scale_.ToDesign(area.top),
                      scale_.ToDesign(area.right - area.left),
                      scale_.ToDesign(area.bottom - area.top)};
}

void Win32MainWindow::Terminate(int exitStatus) {
    if (exit_.Request(exitStatus)) PostQuitMessage(exitStatus);
}

void Win32MainWindow::MessageQueued(const QueuedMessage& message) {
    if (hookInstalled_ && events_.form.queued) events_.form.queued(message);
}

void Win32MainWindow::ShowError(const std::string& utf8Message) {
    // A hidden window is not used as owner, so the box stands on its own before the form is shown.
    MessageBoxW(IsShowing() ? window_ : nullptr, WideFromUtf8(utf8Message).c_str(),
                applicationTitle_.c_str(), MB_OK | MB_ICONERROR);
}

bool Win32MainWindow::AskToOpenLink(const std::string& utf8Address) {
    return AskOpenOrCancel(IsShowing() ? window_ : nullptr, WideFromUtf8(LinkQuestion(utf8Address)),
                           applicationTitle_);
}

// The shell opens it with the user's handler for its scheme: the browser, or the mail program.
void Win32MainWindow::OpenLink(const std::string& utf8Address) {
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
        window_, L"open", WideFromUtf8(utf8Address).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW returns a value above 32 on success; anything up to 32 is an error code.
    if (result <= 32) {
        throw Failure("cannot open " + utf8Address +
                      ": no program on this computer opens such addresses");
    }
}

void Win32MainWindow::ApplyDpi(UINT dpi) {
    scale_ = DpiScale(dpi);
    // The windows take the new font before the old one goes.
    ScopedFont font = FormFont(scale_);
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
    // A DPI message can arrive during creation, before the bar exists; the bar is then built with
    // the scale and font set here.
    if (bar_) bar_->SetScale(scale_, font.Get());
    font_ = std::move(font);
}

// Moved to a monitor of another scale, or the scale changed: the layout follows, and the window
// takes the place Windows suggests for it, which keeps its design size.
void Win32MainWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
    // The scale changes before the move, because the move can send WM_SIZE and so run Layout at
    // once. The closing Layout covers a suggested size equal to the old one, which sends no
    // WM_SIZE.
    ApplyDpi(dpi);
    MoveTo(suggested.left, suggested.top, suggested.right - suggested.left,
           suggested.bottom - suggested.top);
    Layout();
}

// WM_CLOSE, which the user's Close sends too, posted: the request can come from inside an engine's
// callback, which must return before the window, and the engine in it, go.
void Win32MainWindow::Close() {
    PostMessageW(window_, WM_CLOSE, 0, 0);
}

void Win32MainWindow::Layout() {
    if (!bar_) return;
    RECT client;
    GetClientRect(window_, &client);
    bar_->Dock(client.right - client.left, client.bottom - client.top);
    const RECT content = ContentArea();
    // The listener gets the area in pixels after the bar is docked, so it can place its window
    // directly.
    if (events_.contentPlaced) events_.contentPlaced(content);
    InvalidateRect(window_, &content, FALSE);
}

LRESULT Win32MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETMINMAXINFO:
            // Windows has already filled in the defaults, so only the minimum height changes here.
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize.y =
                scale_.ToPixels(FormDesign::MinOuterHeight);
            return 0;
        case WM_DPICHANGED:
            // Both halves of wParam hold the new DPI, the same for x and y.
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_SIZE:
            // A minimised window has no useful client area, so the last layout is kept until it is
            // restored.
            if (wParam != SIZE_MINIMIZED) {
                Layout();
                if (events_.form.resized) events_.form.resized();
            }
            return 0;
        case WM_SETFOCUS:
            if (events_.form.focused) events_.form.focused();
            return 0;
        case WM_ERASEBKGND:
            // Claims the erase as done, so the background brush does not flash before Paint covers
            // the area.
            return 1;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ENDSESSION:
            // Logging off ends the process without closing its windows: close this one while
            // there is time, so that FormDestroy still deletes the temporary movie.
            if (wParam != FALSE) DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            // The form hears of it while the child windows still exist. Disown then sends later
            // messages, such as WM_NCDESTROY, to the default procedure.
            if (events_.form.destroyed) events_.form.destroyed();
            Disown();
            PostQuitMessage(exit_.Status());
            return 0;
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
    }
}

void Win32MainWindow::Paint() {
    const ScopedPaint paint(window_);
    const RECT content = ContentArea();
    if (content.right > 0 && content.bottom > 0) {
        // The client area starts at 0,0, so right and bottom serve as width and height. Stretching
        // off screen and copying once avoids flicker.
        const OffscreenBuffer buffer(paint.Dc(), content.right, content.bottom);
        StretchBitmap(buffer.Dc(), backdrop_.For(scale_), content);
        buffer.CopyTo(0, 0);
    }
}

}  // namespace vorlenta
