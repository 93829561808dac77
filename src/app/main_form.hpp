#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/form_events.hpp"
#include "app/link_requests.hpp"
#include "app/main_window.hpp"
#include "app/platform.hpp"
#include "app/queued_message.hpp"
#include "flash/playback_control.hpp"
#include "movie/native_path.hpp"
#include "movie/private_folder.hpp"

namespace vorlenta {

// The player's behaviour, free of any toolkit: the front end reports its window's events through
// Events() and implements the interfaces the handlers call.
//
// The form's component names, as the comments use them: pnl1 is the control bar along the
// bottom, pnl2 the group of its three buttons, Image1 the white backdrop over the area above the
// bar, and ShockwaveFlash1 the playback control that covers that backdrop while it shows.
class TMainForm {
public:
    TMainForm(MainWindow& window, PlaybackControl& ShockwaveFlash1, const Platform& platform);

    // Runs FormCreate at the dispatch boundary with the start-up failure policy. True: show the
    // window and run the loop. False: Terminate(status) has been requested and nothing is to be
    // shown.
    bool Start();

    // The window's events, each reaching its handler through DispatchEvent.
    FormEvents Events();

    void FormCreate();
    void FormResize();
    void FormDestroy();
    void btnPlayClick();
    void btnStopClick();
    void btnFullsizeClick();
    // The view reports which button was clicked; the controller picks its OnClick handler.
    void Click(BarButton button);
    // The window got the keyboard focus: the movie takes it whenever it shows.
    void FormActivate();
    void MyOnMessage(const QueuedMessage& message, bool& Handled);
    // The playback engine cannot go on, found after start-up (it failed to start, or stopped):
    // its message is shown once and the program ends as closing the window does, with
    // StartFailureExitStatus.
    void EngineFailed(const std::string& utf8Message);
    // The movie sent an FSCommand, as a movie made for a projector does: quit, fullscreen,
    // allowscale, showmenu and trapallkeys act; exec is refused; any other is ignored.
    void MovieCommand(const std::string& command, const std::string& args);
    // The movie asked to open an address: see LinkRequests.
    void MovieLink(const std::string& address);

    const NativePath& MoviePath() const { return FMoviePath; }
    bool IsFullScreen() const { return FFullScreen; }

private:
    // Back to the placement, border and bar that full screen was entered from.
    void LeaveFullScreen();
    // Hidden, shown again and focused: the control repaints at its size and takes the keys.
    void ReshowControl();
    void ShowPlaybackState(PlaybackState state);

    MainWindow& window_;
    PlaybackControl& ShockwaveFlash1;
    const Platform& platform_;
    LinkRequests links_;

    std::int32_t FSavedTop = 0;
    std::int32_t FSavedLeft = 0;
    std::int32_t FSavedHeight = 0;
    std::int32_t FSavedWidth = 0;
    std::int32_t FSavedBarHeight = 0;
    std::int32_t FSavedButtonsTop = 0;
    bool FFullScreen = false;
    // The movie takes the Escape key for itself (trapallkeys): only a double-click leaves full
    // screen.
    bool FTrapAllKeys = false;
    PlaybackState playbackState_ = PlaybackState::Playing;
    NativePath FMoviePath;
    // This running copy's own folder, which holds FMoviePath, from start-up to FormDestroy.
    // FMoviePath is the folder's FilePath: whatever happens to the folder's name meanwhile, the
    // movie written, probed, played and written again is the one in this folder.
    std::optional<PrivateFolder> FMovieFolder;
    bool FTerminating = false;  // FormCreate found no movie and asked the application to end
    bool FEngineFailed = false;
};

}  // namespace vorlenta
