/*
 * Runs the player from start-up to shutdown: it unpacks the movie embedded in the program into a
 * private folder, plays it from there and answers buttons, window messages and the movie's own
 * commands. Start runs FormCreate, which settles FMoviePath and the folder that the later handlers
 * rely on; after that, the callbacks from Events drive the form. The handlers share the
 * full-screen flag, the saved window placement and the playback state, which decide whether a key,
 * click or movie command has an effect. FormDestroy comes last and removes the folder.
 */
#include "app/main_form.hpp"

#include <memory>
#include <string>
#include <utility>

#include "app/client_fit.hpp"
#include "app/event_dispatch.hpp"
#include "app/exit_status.hpp"
#include "app/fs_command.hpp"
#include "app/oversize_clamp.hpp"
#include "movie/bundle_extraction.hpp"
#include "movie/embedded_movie.hpp"
#include "movie/file_error.hpp"
#include "movie/file_presence.hpp"
#include "movie/folder_content.hpp"
#include "movie/native_path.hpp"
#include "movie/player_file_content.hpp"
#include "movie/private_folder.hpp"
#include "movie/stage_probe.hpp"
#include "movie/window_fit.hpp"

namespace vorlenta {
namespace {

// Press and release of Escape both count; once the press has ended full screen, MyOnMessage finds
// FFullScreen false and ignores the release. Trapping covers the key alone, so a double-click
// remains a way out.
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

// The form keeps references to all three arguments, so they must outlive it.
TMainForm::TMainForm(MainWindow& window, PlaybackControl& ShockwaveFlash1, const Platform& platform)
    : window_(window), ShockwaveFlash1(ShockwaveFlash1), platform_(platform), links_(window) {}

bool TMainForm::Start() {
    if (!DispatchEvent(window_, [this] { FormCreate(); })) {
        // The message has been shown; a half-made window is never shown and its folder, with
        // its copy of the movie, does not outlive it.
        FMovieFolder.reset();
        window_.Terminate(StartFailureExitStatus);
        return false;
    }
    // FormCreate can also return normally without a movie; it has then requested its own exit
    // status, and the flag is what tells the caller to show nothing.
    return !FTerminating;
}

// The callbacks capture this, so the form must stay alive and in place for as long as the front
// end can call them.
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
        .linkRequested =
            [this](const std::string& address) {
                DispatchEvent(window_, [&] { MovieLink(address); });
            },
    };
}

void TMainForm::FormCreate() {
    FFullScreen = false;
    window_.InstallMessageHook();

    const NativePath temporaryFolder = platform_.TemporaryFolder();
    const NativePath programPath = platform_.ProgramPath();
    const NativePath baseName = MovieBaseName(programPath);
    // Runs before this copy's own folder is made.
    ClearLeftoverFolders(temporaryFolder);
    FMovieFolder.emplace(temporaryFolder);
    FMoviePath = FMovieFolder->FilePath(TemporaryMovieName(baseName));

    // A program without a movie is an ordinary outcome here: the folder goes at once, and Start
    // reads FTerminating.
    if (!ExtractEmbeddedMovie(programPath, FMoviePath)) {
        FTerminating = true;
        FMovieFolder.reset();
        window_.Terminate(NoMovieExitStatus);
        return;
    }

    const MovieHeader header = ProbeMovieHeader(FMoviePath);
    window_.LayOutControlBar();
    // With a work area 1920 wide and a frame 16 wide, the client area has room for 1904. A stage
    // 2000 wide, if width is the tighter side, is fitted to 1904 and its height above the bar
    // shrinks in the same ratio, rounded down.
    window_.FitClientArea(
        ClampClientToWorkArea(FitClientToStage(header), window_.Frame(), window_.WorkArea()));

    window_.SetCaption("Vorlenta - " + DisplayPath(baseName));
    // Before the movie, whose relative addresses lead to it.
    PlayerFileContent content = ReadPlayerFileContent(programPath);
    const NativePath playerFolder = ParentPath(programPath);
    std::unique_ptr<ContentSource> filesBeside =
        content.filesBeside ? OpenFolderContent(playerFolder) : nullptr;
    // Stays empty unless the files beside the program are in use or a bundle is extracted below,
    // which takes precedence.
    NativePath contentFolder = filesBeside ? playerFolder : NativePath();
    if (content.bundle && ShockwaveFlash1.ReadsFilesFromDisk()) {
        // Beside the temporary movie, so that the files go with the folder.
        const NativePath extracted = FMovieFolder->FilePath(AsciiPath(ExtractedContentName));
        ExtractBundleContent(*content.bundle, extracted);
        contentFolder = MovieFolderIn(extracted, content.movieName);
    }
    // The content is moved away here, so its bundle and movie name have to be read before this
    // call.
    ShockwaveFlash1.SetContent(std::move(content), contentFolder, std::move(filesBeside));
    ShockwaveFlash1.SetMovie(FMoviePath);
    ShowPlaybackState(PlaybackState::Playing);
}

void TMainForm::FormResize() {
    if (window_.IsShowing() && ShockwaveFlash1.IsVisible()) {
        ReshowControl();
    }
}

void TMainForm::ReshowControl() {
    ShockwaveFlash1.SetVisible(false);
    ShockwaveFlash1.SetVisible(true);
    ShockwaveFlash1.Focus();
}

// The state is kept as well as shown, because MovieCommand consults it before entering full
// screen.
void TMainForm::ShowPlaybackState(PlaybackState state) {
    playbackState_ = state;
    window_.ShowPlaybackState(state);
}

// The temporary movie goes with the folder, as does anything else the player wrote.
void TMainForm::FormDestroy() {
    links_.Close();
    FMovieFolder.reset();
}

void TMainForm::btnPlayClick() {
    // Extraction is tried only when the temporary file has gone missing; if it finds no movie, the
    // control and the shown state stay as they were.
    if (!FileExists(FMoviePath) && !ExtractEmbeddedMovie(platform_.ProgramPath(), FMoviePath)) {
        return;
    }

    // The same path again would not reload: the detour through the empty movie makes the
    // control start from the first frame.
    ShockwaveFlash1.SetMovie(EmptyMovie);
    ShockwaveFlash1.SetMovie(FMoviePath);
    // Must precede FormResize, which does nothing while the control is hidden.
    ShockwaveFlash1.SetVisible(true);
    FormResize();
    ShowPlaybackState(PlaybackState::Playing);
}

void TMainForm::btnStopClick() {
    ShockwaveFlash1.Stop();
    ShockwaveFlash1.SetMovie(EmptyMovie);
    ShowPlaybackState(PlaybackState::Stopped);
    // While hidden, the control is left alone by FormResize and FormActivate until Play shows it
    // again.
    ShockwaveFlash1.SetVisible(false);
}

void TMainForm::btnFullsizeClick() {
    FFullScreen = true;

    // Read before EnterFullScreen changes them. Entering twice would overwrite the windowed
    // placement with the full-screen one, which is why MovieCommand checks FFullScreen first.
    const WindowBounds bounds = window_.Bounds();
    FSavedTop = bounds.top;
    FSavedLeft = bounds.left;
    FSavedHeight = bounds.height;
    FSavedWidth = bounds.width;
    const BarLayout bar = window_.Bar();
    FSavedBarHeight = bar.height;
    FSavedButtonsTop = bar.buttonGroupTop;

    window_.EnterFullScreen();
    FormResize();
    ReshowControl();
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
    // Both structs are filled by position, top before left and height before width; swapped values
    // would still compile.
    window_.Restore(WindowBounds{FSavedTop, FSavedLeft, FSavedHeight, FSavedWidth},
                    BarLayout{FSavedBarHeight, FSavedButtonsTop});
    FormResize();
    ReshowControl();
    FFullScreen = false;
}

void TMainForm::EngineFailed(const std::string& utf8Message) {
    if (FEngineFailed) {
        return;
    }
    // Set before the message is shown, so a second failure reported while the box is open returns
    // at once.
    FEngineFailed = true;
    window_.ShowError(utf8Message);
    window_.Terminate(StartFailureExitStatus);
    window_.Close();
}

// Full screen comes and goes as the button and Escape make it, and only from where they could:
// Full size is there only while the movie plays.
void TMainForm::MovieCommand(const std::string& command, const std::string& args) {
    // Three outcomes: on, off, or no value when the argument is neither. An empty optional equals
    // neither true nor false, so such an argument changes nothing below.
    const std::optional<bool> on = ReadFsCommandSwitch(args);
    switch (ReadFsCommand(command)) {
        case FsCommand::Quit:
            window_.Close();
            return;
        case FsCommand::FullScreen:
            if (on == true && !FFullScreen && playbackState_ == PlaybackState::Playing) {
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
            // Stays in force until the movie sends another switch; Stop and Play do not reset it.
            if (on) FTrapAllKeys = *on;
            return;
        case FsCommand::Exec:
            window_.ReportRefusedExec(args);
            return;
        case FsCommand::Unknown:
            return;
    }
}

// May return late, since the request waits for the user's answer; other handlers, FormDestroy
// among them, can run meanwhile.
void TMainForm::MovieLink(const std::string& address) {
    links_.Request(address);
}

}  // namespace vorlenta
