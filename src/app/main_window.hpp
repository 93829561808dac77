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

// What the border and the caption add to the client area: outer size less client size.
struct WindowFrame {
    int width = 0;
    int height = 0;
};

// The control bar's height and its button group's top within it.
struct BarLayout {
    int height = 0;
    int buttonGroupTop = 0;
    friend bool operator==(const BarLayout&, const BarLayout&) = default;
};

enum class BarButton { Play, Stop, FullSize };

// Playing: Stop and Full size can be pressed; Stopped: only Play.
enum class PlaybackState { Playing, Stopped };

// What the controller asks of the toolkit's main window, its control bar and the application
// object. Each front end implements it; tests fake it.
class MainWindow {
public:
    virtual ~MainWindow() = default;

    // The bar as start-up lays it out: ControlBarHeight high, its buttons 3 pixels down.
    virtual void LayOutControlBar() = 0;
    virtual WindowFrame Frame() const = 0;
    virtual ScreenRect WorkArea() const = 0;
    // The form's minimum outer height of 240 pixels still applies to the size asked for.
    virtual void FitClientArea(ClientSize size) = 0;
    virtual void SetCaption(const std::string& utf8Caption) = 0;
    virtual void ShowPlaybackState(PlaybackState state) = 0;
    virtual bool IsShowing() const = 0;

    virtual WindowBounds Bounds() const = 0;
    virtual BarLayout Bar() const = 0;
    // Borderless and maximised, without the bar.
    virtual void EnterFullScreen() = 0;
    // Windowed again, with its sizeable border, at these bounds and with this bar.
    virtual void Restore(const WindowBounds& bounds, const BarLayout& bar) = 0;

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
    // Asks LinkQuestion(address) with the buttons Open and Cancel, and waits for the answer:
    // true for Open. Closing the window meanwhile answers Cancel.
    virtual bool AskToOpenLink(const std::string& utf8Address) = 0;
    // Hands the address to the system, which opens it in the user's browser or mail program.
    virtual void OpenLink(const std::string& utf8Address) = 0;
};

}  // namespace vorlenta
