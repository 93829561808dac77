#include "app/main_form.hpp"

#include <string>

#include "app/event_dispatch.hpp"
#include "app/exit_status.hpp"
#include "app/fs_command.hpp"
#include "app/oversize_clamp.hpp"
#include "movie/embedded_movie.hpp"
#include "movie/file_error.hpp"
#include "movie/file_presence.hpp"
#include "movie/private_folder.hpp"
#include "movie/stage_probe.hpp"
#include "movie/window_fit.hpp"

namespace vorlenta {
namespace {

// The button group's Top: 3 in the bar laid out at start-up, 4 while the bar comes back from full
// screen, before the saved value replaces it.
constexpr int ButtonGroupTopAtStart = 3;
constexpr int ButtonGroupTopAfterFullScreen = 4;

bool LeavesFullScreen(const QueuedMessage& message, bool escapeTrapped) {
    switch (message.kind) {
        case MessageKind::KeyDown:
        case MessageKind::KeyUp:
            return message.virtualKey == VirtualKeyEscape && !escapeTrapped;
        case MessageKind::LeftButtonDoubleClick:
            return true;
        case MessageKind::Other:
            return false;
    }
    return false;
}

}  // namespace

TMainForm::TMainForm(MainWindow& window, PlaybackControl& ShockwaveFlash1, const Platform& platform)
    : window_(window), ShockwaveFlash1(ShockwaveFlash1), platform_(platform) {}

bool TMainForm::Start() {
    if (!DispatchEvent(window_, [this] { FormCreate(); })) {
        // The message has been shown; a half-made window is never shown and its folder, with
        // its copy of the movie, does not outlive it.
        FMovieFolder.reset();
        window_.Terminate(StartFailureExitStatus);
        return false;
    }
    return !FTerminating;
}

FormEvents TMainForm::Events() {
    return FormEvents{
        .resized = [this] { DispatchEvent(window_, [this] { FormResize(); }); },
        .clicked = [this](BarButton button) { DispatchEvent(window_, [&] { Click(button); }); },
        .focused = [this] { DispatchEvent(window_, [this] { FormActivate(); }); },
        .queued =
            [this](const QueuedMessage& message) {
                DispatchEvent(window_, [&] {
                    bool Handled = false;
                    MyOnMessage(message, Handled);
                });
            },
        .destroyed = [this] { DispatchEvent(window_, [this] { FormDestroy(); }); },
        .movieCommand =
            [this](const std::string& command, const std::string& args) {
                DispatchEvent(window_, [&] { MovieCommand(command, args); });
            },
    };
}

void TMainForm::FormCreate() {
    FFullScreen = false;
    window_.InstallMessageHook();

    const NativePath temporaryFolder = platform_.TemporaryFolder();
    const NativePath programPath = platform_.ProgramPath();
    const NativePath baseName = MovieBaseName(programPath);
    ClearLeftoverFolders(temporaryFolder);
    FMovieFolder.emplace(temporaryFolder);
    FMoviePath = TemporaryMoviePath(FMovieFolder->Path(), baseName);

    if (!ExtractEmbeddedMovie(programPath, FMoviePath)) {
        FTerminating = true;
        FMovieFolder.reset();
        window_.Terminate(NoMovieExitStatus);
        return;
    }

    window_.EnableDoubleBuffering();
    const MovieHeader header = ProbeMovieHeader(FMoviePath);

    window_.SetBarHeight(ControlBarHeight);
    window_.SetButtonGroupTop(ButtonGroupTopAtStart);
    window_.EnableBarDoubleBuffering();

    const WindowBounds bounds = window_.Bounds();
    const ClientSize client = window_.GetClientSize();
    const WindowFrame frame{bounds.width - client.width, bounds.height - client.height};
    window_.SetClientSize(
        ClampClientToWorkArea(FitClientToStage(header), frame, window_.WorkArea()));

    window_.SetCaption("Vorlenta - " + DisplayPath(baseName));
    ShockwaveFlash1.SetMovie(FMoviePath);

    window_.SetButtonEnabled(BarButton::Play, false);
    window_.SetButtonEnabled(BarButton::Stop, true);
    window_.SetButtonEnabled(BarButton::FullSize, true);
}

void TMainForm::FormResize() {
    window_.EnableDoubleBuffering();
    // Re-showing the control makes it repaint at its new size and take the keys again.
    if (window_.IsShowing() && ShockwaveFlash1.IsVisible()) {
        ShockwaveFlash1.SetVisible(false);
        ShockwaveFlash1.SetVisible(true);
        ShockwaveFlash1.Focus();
    }
}

// The temporary movie goes with the folder, as does anything else the player wrote.
void TMainForm::FormDestroy() {
    FMovieFolder.reset();
}

void TMainForm::btnPlayClick() {
    if (!FileExists(FMoviePath) && !ExtractEmbeddedMovie(platform_.ProgramPath(), FMoviePath)) {
        return;
    }

    // The same path again would not reload: the detour through the empty movie makes the
    // control start from the first frame.
    ShockwaveFlash1.SetMovie(EmptyMovie);
    ShockwaveFlash1.SetMovie(FMoviePath);
    ShockwaveFlash1.SetVisible(true);
    FormResize();

    window_.SetButtonEnabled(BarButton::Stop, true);
    window_.SetButtonEnabled(BarButton::FullSize, true);
    window_.SetButtonEnabled(BarButton::Play, false);
}

void TMainForm::btnStopClick() {
    ShockwaveFlash1.Stop();
    ShockwaveFlash1.SetMovie(EmptyMovie);

    window_.SetButtonEnabled(BarButton::Play, true);
    window_.SetButtonEnabled(BarButton::FullSize, false);
    window_.SetButtonEnabled(BarButton::Stop, false);

    ShockwaveFlash1.SetVisible(false);
}

void TMainForm::btnFullsizeClick() {
    FFullScreen = true;
    window_.EnableDoubleBuffering();

    const WindowBounds bounds = window_.Bounds();
    FSavedTop = bounds.top;
    FSavedLeft = bounds.left;
    FSavedHeight = bounds.height;
    FSavedWidth = bounds.width;
    FSavedBarHeight = window_.BarHeight();
    FSavedButtonsTop = window_.ButtonGroupTop();

    window_.SetWindowState(WindowState::Maximized);
    FormResize();
    window_.SetBarHeight(0);
    window_.SetBorderStyle(BorderStyle::None);

    ShockwaveFlash1.SetVisible(false);
    ShockwaveFlash1.SetVisible(true);
    ShockwaveFlash1.Focus();
}

void TMainForm::Click(BarButton button) {
    switch (button) {
        case BarButton::Play:
            btnPlayClick();
            return;
        case BarButton::Stop:
            btnStopClick();
            return;
        case BarButton::FullSize:
            btnFullsizeClick();
            return;
    }
}

// Also when the window comes back from behind another, or from a message box.
void TMainForm::FormActivate() {
    if (ShockwaveFlash1.IsVisible()) {
        ShockwaveFlash1.Focus();
    }
}

// Handled stays as it came: the Escape key or double-click that ends full screen still reaches
// its window.
void TMainForm::MyOnMessage(const QueuedMessage& message, bool& /*Handled*/) {
    if (FFullScreen && LeavesFullScreen(message, FTrapAllKeys)) {
        LeaveFullScreen();
    }
}

void TMainForm::LeaveFullScreen() {
    window_.SetBarHeight(ControlBarHeight);
    window_.SetButtonGroupTop(ButtonGroupTopAfterFullScreen);
    window_.SetWindowState(WindowState::Normal);

    window_.SetTop(FSavedTop);
    window_.SetLeft(FSavedLeft);
    window_.SetHeight(FSavedHeight);
    window_.SetWidth(FSavedWidth);
    window_.SetBarHeight(FSavedBarHeight);
    window_.SetButtonGroupTop(FSavedButtonsTop);
    window_.SetBorderStyle(BorderStyle::Sizeable);

    FormResize();
    window_.EnableDoubleBuffering();

    ShockwaveFlash1.SetVisible(false);
    ShockwaveFlash1.SetVisible(true);
    ShockwaveFlash1.Focus();
    FFullScreen = false;
}

void TMainForm::EngineFailed(const std::string& utf8Message) {
    if (FEngineFailed) {
        return;
    }
    FEngineFailed = true;
    window_.ShowError(utf8Message);
    window_.Terminate(StartFailureExitStatus);
    window_.Close();
}

// Full screen comes and goes as the button and Escape make it, and only from where they could:
// Full size is there only while the movie plays.
void TMainForm::MovieCommand(const std::string& command, const std::string& args) {
    const std::optional<bool> on = ReadFsCommandSwitch(args);
    switch (ReadFsCommand(command)) {
        case FsCommand::Quit:
            window_.Close();
            return;
        case FsCommand::FullScreen:
            if (on == true && !FFullScreen && window_.IsButtonEnabled(BarButton::FullSize)) {
                btnFullsizeClick();
            } else if (on == false && FFullScreen) {
                LeaveFullScreen();
            }
            return;
        case FsCommand::AllowScale:
            if (on) ShockwaveFlash1.SetScaleMode(*on ? ScaleMode::ShowAll : ScaleMode::NoScale);
            return;
        case FsCommand::ShowMenu:
            if (on) ShockwaveFlash1.SetMenu(*on);
            return;
        case FsCommand::TrapAllKeys:
            if (on) FTrapAllKeys = *on;
            return;
        case FsCommand::Exec:
            window_.ReportRefusedExec(args);
            return;
        case FsCommand::Unknown:
            return;
    }
}

}  // namespace vorlenta
