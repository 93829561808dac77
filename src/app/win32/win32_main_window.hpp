#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/exit_request.hpp"
#include "app/form_events.hpp"
#include "app/main_window.hpp"
#include "app/queued_message.hpp"
#include "app/win32/control_bar.hpp"
#include "app/win32/dpi_scale.hpp"
#include "app/win32/scoped_gdi.hpp"
#include "app/win32/window_object.hpp"

namespace vorlenta {

// What the window reports to the program that drives it.
struct Win32WindowEvents {
    FormEvents form;
    std::function<void(const RECT&)> contentPlaced;  // the area ShockwaveFlash1 fills
};

// MainForm on Win32: the top-level window with Image1, the white backdrop stretched over the area
// above the bar, and the control bar; plus the application object's part of MainWindow. What it
// tells and is told through MainWindow is in the design's 96-dpi pixels, scaled here to the DPI
// of the monitor the window is on; its own Handle and ContentArea are in pixels.
class Win32MainWindow final : public MainWindow, private WindowObject {
public:
    // Creates the window hidden, at its design place and size.
    Win32MainWindow(HINSTANCE instance, std::wstring applicationTitle);
    ~Win32MainWindow() override;

    Win32MainWindow(const Win32MainWindow&) = delete;
    Win32MainWindow& operator=(const Win32MainWindow&) = delete;

    HWND Handle() const { return window_; }
    RECT ContentArea() const;
    void SetEvents(Win32WindowEvents events) { events_ = std::move(events); }

    // Shows the window for the first time, centred on the screen.
    void ShowCentred(int showCommand);
    void Destroy();
    // A message taken from the queue, for the hook once the form has installed it.
    void MessageQueued(const QueuedMessage& message);
    template <class Loop>
    void RunLoop(Loop&& loop) {
        exit_.RunLoop(std::forward<Loop>(loop));
    }
    int ExitStatus() const { return exit_.Status(); }

    void LayOutControlBar() override;
    WindowFrame Frame() const override;
    ScreenRect WorkArea() const override;
    void FitClientArea(ClientSize size) override;
    void SetCaption(const std::string& utf8Caption) override;
    void ShowPlaybackState(PlaybackState state) override { bar_->ShowPlaybackState(state); }
    bool IsShowing() const override;

    WindowBounds Bounds() const override;
    BarLayout Bar() const override { return bar_->Layout(); }
    void EnterFullScreen() override;
    void Restore(const WindowBounds& bounds, const BarLayout& bar) override;

    void InstallMessageHook() override { hookInstalled_ = true; }
    void Terminate(int exitStatus) override;
    void ShowError(const std::string& utf8Message) override;
    void Close() override;
    // A Windows program has no console to say it on.
    void ReportRefusedExec(const std::string&) override {}
    bool AskToOpenLink(const std::string& utf8Address) override;
    void OpenLink(const std::string& utf8Address) override;

private:
    // The bounds last told, in both units: the controller gives saved bounds back on leaving full
    // screen, and at a scale that is no whole number converting them alone could miss the
    // pixels they came from by one.
    struct ToldBounds {
        DpiScale scale;
        WindowBounds design;
        WindowBounds pixels;
    };

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Layout();
    void Paint();
    void ApplyDpi(UINT dpi);
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    WindowBounds PixelBounds() const;
    int PixelsOf(int design, int WindowBounds::*field) const;
    void MoveTo(int left, int top, int width, int height);
    void SetBarLayout(const BarLayout& bar);
    void SetFrameStyle(DWORD style);

    HINSTANCE instance_;
    std::wstring applicationTitle_;
    DpiScale scale_;
    mutable std::optional<ToldBounds> told_;
    ScopedFont font_;
    ArtworkBitmap backdrop_;  // Image1
    std::unique_ptr<ControlBar> bar_;
    Win32WindowEvents events_;
    bool hookInstalled_ = false;
    ExitRequest exit_;
};

}  // namespace vorlenta
