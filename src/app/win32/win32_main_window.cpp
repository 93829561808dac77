#include "app/win32/win32_main_window.hpp"

#include <algorithm>
#include <stdexcept>

#include "app/form_design.hpp"
#include "app/win32/bitmaps.hpp"
#include "app/win32/resource_ids.h"
#include "app/win32/wide_text.hpp"
#include "app/win32/window_class.hpp"

namespace vorlenta {
namespace {

constexpr wchar_t ClassName[] = L"VorlentaMainForm";
constexpr DWORD SizeableStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD BorderlessStyle = WS_POPUP | WS_CLIPCHILDREN;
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

SIZE OuterSize(DWORD style, DWORD extendedStyle, int clientWidth, int clientHeight) {
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, extendedStyle);
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

}  // namespace

Win32MainWindow::Win32MainWindow(HINSTANCE instance, std::wstring applicationTitle)
    : instance_(instance),
      applicationTitle_(std::move(applicationTitle)),
      // Tahoma 8 points, as -11 pixels at 96 dots per inch.
      font_(CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, L"Tahoma")),
      backdrop_(LoadBitmapResource(instance, IDB_BACKDROP, "The window's backdrop is missing.")) {
    RegisterFormClass(instance);
    const SIZE outer =
        OuterSize(SizeableStyle, 0, FormDesign::ClientWidth, FormDesign::ClientHeight);
    if (Create(0, ClassName, L"Vorlenta", SizeableStyle, FormDesign::Left, FormDesign::Top,
               outer.cx, outer.cy, nullptr, instance) == nullptr) {
        throw std::runtime_error("The main window cannot be created.");
    }
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    bar_ = std::make_unique<ControlBar>(instance, window_, font_.Get(), [this](BarButton button) {
        if (events_.form.clicked) events_.form.clicked(button);
    });
    Layout();
}

// The window goes while this object, which runs it, is still whole.
Win32MainWindow::~Win32MainWindow() {
    Destroy();
}

void Win32MainWindow::Destroy() {
    if (IsWindow(window_)) DestroyWindow(window_);
}

RECT Win32MainWindow::ContentArea() const {
    RECT client;
    GetClientRect(window_, &client);
    client.bottom = std::max(client.top, client.bottom - bar_->Height());
    return client;
}

// poScreenCenter: the whole screen, not the work area, as the form's own size stands now.
void Win32MainWindow::ShowCentred(int showCommand) {
    const WindowBounds bounds = Bounds();
    const int left = (GetSystemMetrics(SM_CXSCREEN) - bounds.width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - bounds.height) / 2;
    SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
}

void Win32MainWindow::SetCaption(const std::string& utf8Caption) {
    SetWindowTextW(window_, WideFromUtf8(utf8Caption).c_str());
}

ClientSize Win32MainWindow::GetClientSize() const {
    RECT client;
    GetClientRect(window_, &client);
    return ClientSize{client.right - client.left, client.bottom - client.top};
}

void Win32MainWindow::SetClientSize(ClientSize size) {
    const auto style = static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE));
    const auto extendedStyle = static_cast<DWORD>(GetWindowLongW(window_, GWL_EXSTYLE));
    const SIZE outer = OuterSize(style, extendedStyle, size.width, size.height);
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

WindowBounds Win32MainWindow::Bounds() const {
    RECT outer;
    GetWindowRect(window_, &outer);
    return WindowBounds{outer.top, outer.left, outer.bottom - outer.top, outer.right - outer.left};
}

void Win32MainWindow::MoveTo(int left, int top, int width, int height) {
    SetWindowPos(window_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32MainWindow::SetTop(int top) {
    const WindowBounds now = Bounds();
    MoveTo(now.left, top, now.width, now.height);
}

void Win32MainWindow::SetLeft(int left) {
    const WindowBounds now = Bounds();
    MoveTo(left, now.top, now.width, now.height);
}

void Win32MainWindow::SetHeight(int height) {
    const WindowBounds now = Bounds();
    MoveTo(now.left, now.top, now.width, height);
}

void Win32MainWindow::SetWidth(int width) {
    const WindowBounds now = Bounds();
    MoveTo(now.left, now.top, width, now.height);
}

void Win32MainWindow::SetWindowState(WindowState state) {
    if (state == WindowState::Maximized) {
        ShowWindow(window_, SW_MAXIMIZE);
    } else if (IsZoomed(window_)) {
        ShowWindow(window_, SW_RESTORE);
    }
}

void Win32MainWindow::SetBorderStyle(BorderStyle style) {
    const auto current = static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE));
    const DWORD wanted = style == BorderStyle::None ? BorderlessStyle : SizeableStyle;
    SetWindowLongW(window_, GWL_STYLE, static_cast<LONG>((current & ~BorderStyles) | wanted));
    if (style == BorderStyle::None && IsZoomed(window_)) {
        // Maximised without a frame means the whole monitor, as a newly created window would get.
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& screen = monitor.rcMonitor;
        SetWindowPos(window_, nullptr, screen.left, screen.top, screen.right - screen.left,
                     screen.bottom - screen.top, SWP_FRAMECHANGED | SWP_NOZORDER);
    } else {
        // The outer bounds stay; only the frame inside them changes.
        SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    }
}

void Win32MainWindow::SetBarHeight(int height) {
    bar_->SetHeight(height);
    Layout();
}

void Win32MainWindow::SetButtonEnabled(BarButton button, bool enabled) {
    bar_->SetButtonEnabled(button, enabled);
}

bool Win32MainWindow::IsButtonEnabled(BarButton button) const {
    return bar_->IsButtonEnabled(button);
}

bool Win32MainWindow::IsShowing() const {
    return IsWindowVisible(window_) != FALSE;
}

ScreenRect Win32MainWindow::WorkArea() const {
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return ScreenRect{area.left, area.top, area.right - area.left, area.bottom - area.top};
}

void Win32MainWindow::Terminate(int exitStatus) {
    if (exit_.Request(exitStatus)) PostQuitMessage(exitStatus);
}

// WM_CLOSE, which the user's Close sends too, posted: it comes once the event that asked is over.
void Win32MainWindow::RequestClose() {
    PostMessageW(window_, WM_CLOSE, 0, 0);
}

void Win32MainWindow::MessageQueued(const QueuedMessage& message) {
    if (hookInstalled_ && events_.form.queued) events_.form.queued(message);
}

void Win32MainWindow::ShowError(const std::string& utf8Message) {
    MessageBoxW(IsShowing() ? window_ : nullptr, WideFromUtf8(utf8Message).c_str(),
                applicationTitle_.c_str(), MB_OK | MB_ICONERROR);
}

void Win32MainWindow::Layout() {
    if (!bar_) return;
    RECT client;
    GetClientRect(window_, &client);
    bar_->Dock(client.right - client.left, client.bottom - client.top);
    const RECT content = ContentArea();
    if (events_.contentPlaced) events_.contentPlaced(content);
    InvalidateRect(window_, &content, FALSE);
}

LRESULT Win32MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETMINMAXINFO:
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize.y = FormDesign::MinOuterHeight;
            return 0;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) {
                Layout();
                if (events_.form.resized) events_.form.resized();
            }
            return 0;
        case WM_SETFOCUS:
            if (events_.form.focused) events_.form.focused();
            return 0;
        case WM_ERASEBKGND:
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
    if (doubleBuffered_ && content.right > 0 && content.bottom > 0) {
        const OffscreenBuffer buffer(paint.Dc(), content.right, content.bottom);
        StretchBitmap(buffer.Dc(), backdrop_.Get(), content);
        buffer.CopyTo(0, 0);
    } else {
        StretchBitmap(paint.Dc(), backdrop_.Get(), content);
    }
}

}  // namespace vorlenta
