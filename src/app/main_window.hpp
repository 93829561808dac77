#pragma once

#include <string>

#include "movie/window_fit.hpp"

namespace vorlenta {

// The form's outer bounds, in screen pixels.
struct WindowBounds {
    int top = 0;
    int left = 0;
    int height = 0;
    int width = 0;
    friend bool operator==(const WindowBounds&, const WindowBounds&) = default;
};

struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

enum class WindowState { Normal, Maximized };
enum class BorderStyle { Sizeable, None };
enum class BarButton { Play, Stop, FullSize };

// What the controller needs of the toolkit's main window, its control bar (pnl1), the button
// group (pnl2) and the application object. Each front end implements it; tests fake it.
class MainWindow {
public:
    virtual ~MainWindow() = default;

    virtual void SetCaption(const std::string& utf8Caption) = 0;
    virtual ClientSize GetClientSize() const = 0;
    // The form's minimum outer height of 240 pixels still applies to the size asked for.
    virtual void SetClientSize(ClientSize size) = 0;

    virtual WindowBounds Bounds() const = 0;
    virtual void SetTop(int top) = 0;
    virtual void SetLeft(int left) = 0;
    virtual void SetHeight(int height) = 0;
    virtual void SetWidth(int width) = 0;

    virtual void SetWindowState(WindowState state) = 0;
    virtual void SetBorderStyle(BorderStyle style) = 0;
    virtual void EnableDoubleBuffering() = 0;

    virtual int BarHeight() const = 0;
    virtual void SetBarHeight(int height) = 0;
    virtual void EnableBarDoubleBuffering() = 0;
    virtual int ButtonGroupTop() const = 0;
    virtual void SetButtonGroupTop(int top) = 0;

    virtual void SetButtonEnabled(BarButton button, bool enabled) = 0;
    virtual bool IsButtonEnabled(BarButton button) const = 0;

    virtual bool IsShowing() const = 0;
    virtual ScreenRect WorkArea() const = 0;

    // The application object's part: the hook that sees every queued message, the request to
    // end the message loop, and the default handler's message box.
    virtual void InstallMessageHook() = 0;
    virtual void Terminate(int exitStatus) = 0;
    virtual void ShowError(const std::string& utf8Message) = 0;

    // Closes the window as the user closing it does, once the event being handled is over:
    // OnDestroy runs once, then the loop ends.
    virtual void Close() = 0;
    // The movie asked to start a program, which the player never does; the front end says so
    // where its platform has a place for it.
    virtual void ReportRefusedExec(const std::string& utf8Program) = 0;
};

}  // namespace vorlenta
