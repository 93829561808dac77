#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "app/main_window.hpp"
#include "app/win32/control_bar.hpp"

namespace vorlenta {

// What the window reports to the program that drives it.
struct MainWindowEvents {
    std::function<void()> resized;                   // OnResize
    std::function<void(const RECT&)> contentPlaced;  // the area ShockwaveFlash1 fills
    std::function<void(BarButton)> clicked;          // a bar button's OnClick
    std::function<void()> focused;                   // the window got the keyboard focus
    std::function<void()> destroyed;                 // OnDestroy
};

// MainForm on Win32: the top-level window with Image1, the white backdrop stretched over the area
// above the bar, and the control bar; plus the application object's part of MainWindow.
class Win32MainWindow final : public MainWindow {
public:
    // Creates the window hidden, at its design place and size.
    Win32MainWindow(HINSTANCE instance, std::wstring applicationTitle);
    ~Win32MainWindow() override;

    Win32MainWindow(const Win32MainWindow&) = delete;
    Win32MainWindow& operator=(const Win32MainWindow&) = delete;

    HWND Handle() const { return window_; }
    RECT ContentArea() const;
    void SetEvents(MainWindowEvents events) { events_ = std::move(events); }

    // Shows the window for the first time, centred on the screen.
    void ShowCentred(int showCommand);
    void Destroy();
    bool HookInstalled() const { return hookInstalled_; }
    void SetLoopRunning(bool running) { loopRunning_ = running; }
    int ExitStatus() const { return exitStatus_; }

    void SetCaption(const std::string& utf8Caption) override;
    ClientSize GetClientSize() const override;
    void SetClientSize(ClientSize size) override;

    WindowBounds Bounds() const override;
    void SetTop(int top) override;
    void SetLeft(int left) override;
    void SetHeight(int height) override;
    void SetWidth(int width) override;

    void SetWindowState(WindowState state) override;
    void SetBorderStyle(BorderStyle style) override;
    void EnableDoubleBuffering() override { doubleBuffered_ = true; }

    int BarHeight() const override { return bar_->Height(); }
    void SetBarHeight(int height) override;
    void EnableBarDoubleBuffering() override { bar_->EnableDoubleBuffering(); }
    int ButtonGroupTop() const override { return bar_->GroupTop(); }
    void SetButtonGroupTop(int top) override { bar_->SetGroupTop(top); }

    void SetButtonEnabled(BarButton button, bool enabled) override;
    bool IsButtonEnabled(BarButton button) const override;

    bool IsShowing() const override;
    ScreenRect WorkArea() const override;

    void InstallMessageHook() override { hookInstalled_ = true; }
    void Terminate(int exitStatus) override;
    void ShowError(const std::string& utf8Message) override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Layout();
    void Paint();
    void PaintBackdrop(HDC dc, const RECT& area) const;
    void MoveTo(int left, int top, int width, int height);

    HINSTANCE instance_;
    std::wstring applicationTitle_;
    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    HBITMAP backdrop_ = nullptr;  // Image1
    std::unique_ptr<ControlBar> bar_;
    MainWindowEvents events_;
    bool doubleBuffered_ = false;
    bool hookInstalled_ = false;
    bool loopRunning_ = false;
    int exitStatus_ = 0;
};

}  // namespace vorlenta
