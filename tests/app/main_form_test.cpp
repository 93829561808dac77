#include "app/main_form.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/event_dispatch.hpp"
#include "app/exit_status.hpp"
#include "call_log.hpp"
#include "fake_main_window.hpp"
#include "fake_platform.hpp"
#include "fake_playback_control.hpp"
#include "movie/private_folder.hpp"
#include "player_file.hpp"
#include "support/swf_writer.hpp"
#include "support/test_files.hpp"

namespace vorlenta::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace fs = std::filesystem;

constexpr Rect HolidayStage{0, 16000, 0, 12000};

// Each way of ending at start-up is told apart from success and from the other.
static_assert(NoMovieExitStatus != 0);
static_assert(StartFailureExitStatus != 0);
static_assert(StartFailureExitStatus != NoMovieExitStatus);

class MainFormTest : public testing::Test {
protected:
    void SetUp() override { fs::create_directory(scratch.path() / "temp"); }

    // Starts the player on the given file and shows its window, as a front end does.
    void StartShown(const std::vector<std::byte>& playerFile) {
        WriteBytes(programPath, playerFile);
        ASSERT_TRUE(form.Start());
        window.showing = true;
        log.calls.clear();
    }

    // Inside the folder this running copy made for itself.
    fs::path moviePath() const { return form.MoviePath(); }

    std::string SetMovieCall(const fs::path& movie) const {
        return "control.SetMovie " + movie.string();
    }

    void ExpectPlaying() const {
        EXPECT_FALSE(window.IsButtonEnabled(BarButton::Play));
        EXPECT_TRUE(window.IsButtonEnabled(BarButton::Stop));
        EXPECT_TRUE(window.IsButtonEnabled(BarButton::FullSize));
        EXPECT_TRUE(control.visible);
        EXPECT_EQ(control.movie, moviePath());
    }

    void ExpectStopped() const {
        EXPECT_TRUE(window.IsButtonEnabled(BarButton::Play));
        EXPECT_FALSE(window.IsButtonEnabled(BarButton::Stop));
        EXPECT_FALSE(window.IsButtonEnabled(BarButton::FullSize));
        EXPECT_FALSE(control.visible);
        EXPECT_EQ(control.movie, EmptyMovie);
    }

    // The three calls by which the control repaints at its size and takes the keys.
    static std::vector<std::string> Reshow() {
        return {"control.SetVisible false", "control.SetVisible true", "control.Focus"};
    }

    TempDir scratch;
    // The program carries no extension, as on the POSIX platform the tests run on; the temporary
    // folder ends in a separator, as the system's own answer does.
    const fs::path programPath = scratch.path() / "Holiday";
    const fs::path temporaryFolder = scratch.path() / "temp" / "";
    // Compressed, as player files usually carry their movie.
    const std::vector<std::byte> movie = MinimalMovie(HolidayStage, Compression::Zlib);

    CallLog log;
    FakeMainWindow window{log};
    FakePlaybackControl control{log};
    FakePlatform platform{log, programPath, temporaryFolder};
    TMainForm form{window, control, platform};
};

std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(MainFormTest, HolidayStartsPlayingInAWindowFittedToItsStage) {
    WriteBytes(programPath, PlayerFile(movie));

    ASSERT_TRUE(form.Start());

    EXPECT_THAT(
        log.calls,
        ElementsAre("window.InstallMessageHook", "platform.TemporaryFolder", "platform.ProgramPath",
                    "window.EnableDoubleBuffering", "window.SetBarHeight 35",
                    "window.SetButtonGroupTop 3", "window.EnableBarDoubleBuffering",
                    "window.SetClientSize 800x635", "window.SetCaption Vorlenta - Holiday",
                    SetMovieCall(moviePath()), "window.SetButtonEnabled Play false",
                    "window.SetButtonEnabled Stop true", "window.SetButtonEnabled FullSize true"));
    EXPECT_EQ(moviePath().filename(), "Nabrix_Holiday.swf");
    EXPECT_EQ(moviePath().parent_path().parent_path(), scratch.path() / "temp");
    EXPECT_TRUE(IsPrivateFolderName(moviePath().parent_path().filename().string()));
    EXPECT_EQ(ReadBytes(moviePath()), movie);
    EXPECT_EQ(window.GetClientSize(), (ClientSize{800, 635}));
    EXPECT_EQ(window.caption, "Vorlenta - Holiday");
    EXPECT_FALSE(form.IsFullScreen());
    EXPECT_FALSE(window.exitStatus);
    EXPECT_THAT(window.errors, IsEmpty());
    ExpectPlaying();
}

TEST_F(MainFormTest, PlayerFileWithoutMovieEndsSilentlyWithoutWindowOrTemporaryMovie) {
    WriteBytes(programPath, PlayerFileWithoutMovie());

    EXPECT_FALSE(form.Start());

    EXPECT_THAT(log.calls, ElementsAre("window.InstallMessageHook", "platform.TemporaryFolder",
                                       "platform.ProgramPath",
                                       "window.Terminate " + std::to_string(NoMovieExitStatus)));
    EXPECT_EQ(window.exitStatus, NoMovieExitStatus);
    EXPECT_TRUE(fs::is_empty(scratch.path() / "temp")) << "nothing left behind, not even a folder";
}

TEST_F(MainFormTest, FormDestroyDeletesTheTemporaryMovieWithItsFolder) {
    StartShown(PlayerFile(movie));
    ASSERT_TRUE(fs::exists(moviePath()));

    form.FormDestroy();

    EXPECT_TRUE(fs::is_empty(scratch.path() / "temp"));
}

struct StartFailure {
    const char* name;
    std::vector<std::byte> playerFile;
    bool controlFails;
};
void PrintTo(const StartFailure& row, std::ostream* out) {
    *out << row.name;
}

class MainFormStartFailureTest : public MainFormTest,
                                 public testing::WithParamInterface<StartFailure> {};

TEST_P(MainFormStartFailureTest, ShowsOneMessageLeavesNothingBehindAndEndsWithFailure) {
    WriteBytes(programPath, GetParam().playerFile);
    if (GetParam().controlFails) control.setMovieFailure = "The movie could not be loaded.";

    EXPECT_FALSE(form.Start());

    ASSERT_EQ(window.errors.size(), 1u);
    EXPECT_FALSE(window.errors.front().empty());
    EXPECT_EQ(window.exitStatus, StartFailureExitStatus);
    EXPECT_TRUE(fs::is_empty(scratch.path() / "temp"));
    EXPECT_EQ(log.calls.back(), "window.Terminate " + std::to_string(StartFailureExitStatus));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainFormStartFailureTest,
    testing::Values(StartFailure{"DamagedTrailer", PlayerFileWithDamagedTrailer(), false},
                    StartFailure{"DamagedMovieHeader", PlayerFile(DamagedCompressedMovie()), false},
                    StartFailure{"ControlFails",
                                 PlayerFile(MinimalMovie(HolidayStage, Compression::Zlib)), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainFormTest, StopThenPlayReloadsTheMovieFromItsFirstFrame) {
    StartShown(PlayerFile(movie));

    form.btnStopClick();
    EXPECT_THAT(
        log.calls,
        ElementsAre("control.Stop", SetMovieCall(EmptyMovie), "window.SetButtonEnabled Play true",
                    "window.SetButtonEnabled FullSize false", "window.SetButtonEnabled Stop false",
                    "control.SetVisible false"));
    ExpectStopped();
    EXPECT_TRUE(fs::exists(moviePath()));

    log.calls.clear();
    form.btnPlayClick();
    EXPECT_THAT(log.calls,
                ElementsAreArray(Concat(
                    {{SetMovieCall(EmptyMovie), SetMovieCall(moviePath()),
                      "control.SetVisible true", "window.EnableDoubleBuffering"},
                     Reshow(),
                     {"window.SetButtonEnabled Stop true", "window.SetButtonEnabled FullSize true",
                      "window.SetButtonEnabled Play false"}})));
    ExpectPlaying();
    EXPECT_TRUE(control.focused);
}

TEST_F(MainFormTest, PlayRecreatesADeletedTemporaryMovieFromThePlayerFile) {
    StartShown(PlayerFile(movie));
    form.btnStopClick();
    fs::remove(moviePath());
    log.calls.clear();

    form.btnPlayClick();

    EXPECT_EQ(log.calls.front(), "platform.ProgramPath");
    EXPECT_EQ(ReadBytes(moviePath()), movie);
    ExpectPlaying();
}

TEST_F(MainFormTest, PlayDoesNothingWhenThePlayerFileNoLongerCarriesAMovie) {
    StartShown(PlayerFile(movie));
    form.btnStopClick();
    fs::remove(moviePath());
    WriteBytes(programPath, PlayerFileWithoutMovie());
    log.calls.clear();

    form.btnPlayClick();

    EXPECT_THAT(log.calls, ElementsAre("platform.ProgramPath"));
    EXPECT_FALSE(fs::exists(moviePath()));
    ExpectStopped();
}

TEST_F(MainFormTest, ResizeReshowsAndFocusesAVisibleControl) {
    StartShown(PlayerFile(movie));

    form.FormResize();

    EXPECT_THAT(log.calls, ElementsAreArray(Concat({{"window.EnableDoubleBuffering"}, Reshow()})));
    EXPECT_TRUE(control.visible);
    EXPECT_TRUE(control.focused);
}

TEST_F(MainFormTest, ResizeAfterStopLeavesTheControlHidden) {
    StartShown(PlayerFile(movie));
    form.btnStopClick();
    log.calls.clear();

    form.FormResize();

    EXPECT_THAT(log.calls, ElementsAre("window.EnableDoubleBuffering"));
    ExpectStopped();
}

struct LeavingMessage {
    const char* name;
    QueuedMessage message;
};
void PrintTo(const LeavingMessage& row, std::ostream* out) {
    *out << row.name;
}

class MainFormFullScreenTest : public MainFormTest,
                               public testing::WithParamInterface<LeavingMessage> {};

TEST_P(MainFormFullScreenTest, LeavingRestoresThePlacementTheUserHadMadeAndKeepsPlaying) {
    StartShown(PlayerFile(movie));
    // The user moves and resizes the window before going full screen.
    const WindowBounds userPlacement{57, 83, 501, 713};
    window.bounds = userPlacement;

    form.btnFullsizeClick();
    EXPECT_THAT(
        log.calls,
        ElementsAreArray(Concat({{"window.EnableDoubleBuffering", "window.SetWindowState Maximized",
                                  "window.EnableDoubleBuffering"},
                                 Reshow(),
                                 {"window.SetBarHeight 0", "window.SetBorderStyle None"},
                                 Reshow()})));
    EXPECT_TRUE(form.IsFullScreen());
    EXPECT_EQ(window.state, WindowState::Maximized);
    EXPECT_EQ(window.border, BorderStyle::None);
    EXPECT_EQ(window.barHeight, 0);

    log.calls.clear();
    bool handled = false;
    form.MyOnMessage(GetParam().message, handled);

    EXPECT_FALSE(handled);
    EXPECT_THAT(log.calls, ElementsAreArray(Concat(
                               {{"window.SetBarHeight 35", "window.SetButtonGroupTop 4",
                                 "window.SetWindowState Normal", "window.SetTop 57",
                                 "window.SetLeft 83", "window.SetHeight 501", "window.SetWidth 713",
                                 "window.SetBarHeight 35", "window.SetButtonGroupTop 3",
                                 "window.SetBorderStyle Sizeable", "window.EnableDoubleBuffering"},
                                Reshow(),
                                {"window.EnableDoubleBuffering"},
                                Reshow()})));
    EXPECT_FALSE(form.IsFullScreen());
    EXPECT_EQ(window.bounds, userPlacement);
    EXPECT_EQ(window.state, WindowState::Normal);
    EXPECT_EQ(window.border, BorderStyle::Sizeable);
    EXPECT_EQ(window.barHeight, 35);
    EXPECT_EQ(window.buttonGroupTop, 3);
    EXPECT_TRUE(control.focused);
    ExpectPlaying();
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MainFormFullScreenTest,
    testing::Values(LeavingMessage{"EscapeKeyDown", {MessageKind::KeyDown, VirtualKeyEscape}},
                    LeavingMessage{"EscapeKeyUp", {MessageKind::KeyUp, VirtualKeyEscape}},
                    LeavingMessage{"LeftButtonDoubleClick",
                                   {MessageKind::LeftButtonDoubleClick, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainFormTest, HookIsInertInWindowedModeAndForOtherMessages) {
    StartShown(PlayerFile(movie));
    const std::vector<QueuedMessage> leaving{{MessageKind::KeyDown, VirtualKeyEscape},
                                             {MessageKind::KeyUp, VirtualKeyEscape},
                                             {MessageKind::LeftButtonDoubleClick, 0}};
    const std::vector<QueuedMessage> others{{MessageKind::KeyDown, 0x0D},
                                            {MessageKind::KeyUp, 0x41},
                                            {MessageKind::Other, VirtualKeyEscape},
                                            {MessageKind::Other, 0}};
    const auto deliver = [&](const std::vector<QueuedMessage>& messages) {
        for (const QueuedMessage& message : messages) {
            bool handled = false;
            form.MyOnMessage(message, handled);
            EXPECT_FALSE(handled);
        }
    };
    const WindowBounds userPlacement{40, 60, 600, 820};
    window.bounds = userPlacement;

    deliver(leaving);
    deliver(others);
    EXPECT_THAT(log.calls, IsEmpty());

    form.btnFullsizeClick();
    log.calls.clear();
    deliver(others);
    EXPECT_THAT(log.calls, IsEmpty());
    EXPECT_TRUE(form.IsFullScreen());

    // The key-down leaves full screen; its key-up, and everything after, find a window already
    // where the user put it.
    deliver({leaving.front()});
    log.calls.clear();
    window.bounds = userPlacement;
    deliver(leaving);
    EXPECT_THAT(log.calls, IsEmpty());
    EXPECT_EQ(window.bounds, userPlacement);
}

TEST_F(MainFormTest, FailingStopShowsOneMessageAndStaysPlaying) {
    StartShown(PlayerFile(movie));
    control.stopFailure = "The movie could not be stopped.";

    EXPECT_FALSE(DispatchEvent(window, [&] { form.btnStopClick(); }));

    EXPECT_THAT(window.errors, ElementsAre("The movie could not be stopped."));
    ExpectPlaying();

    control.stopFailure.reset();
    EXPECT_TRUE(DispatchEvent(window, [&] { form.btnStopClick(); }));
    EXPECT_EQ(window.errors.size(), 1u);
    ExpectStopped();
}

TEST_F(MainFormTest, FailingReextractionShowsOneMessageAndStaysStopped) {
    StartShown(PlayerFile(movie));
    form.btnStopClick();
    fs::remove(moviePath());
    WriteBytes(programPath, PlayerFileWithDamagedTrailer());

    EXPECT_FALSE(DispatchEvent(window, [&] { form.btnPlayClick(); }));

    EXPECT_EQ(window.errors.size(), 1u);
    ExpectStopped();
    EXPECT_FALSE(fs::exists(moviePath()));
}

TEST_F(MainFormTest, AClickRunsTheHandlerOfTheButtonClicked) {
    StartShown(PlayerFile(movie));

    form.Click(BarButton::Stop);
    EXPECT_EQ(log.calls.front(), "control.Stop");
    ExpectStopped();

    log.calls.clear();
    form.Click(BarButton::Play);
    EXPECT_EQ(log.calls.front(), SetMovieCall(EmptyMovie));
    ExpectPlaying();

    log.calls.clear();
    form.Click(BarButton::FullSize);
    EXPECT_EQ(log.calls.front(), "window.EnableDoubleBuffering");
    EXPECT_TRUE(form.IsFullScreen());
}

TEST_F(MainFormTest, TheFocusGoesToTheMovieWhenTheWindowGetsItAndTheMovieShows) {
    StartShown(PlayerFile(movie));

    form.FormActivate();
    EXPECT_THAT(log.calls, ElementsAre("control.Focus"));

    form.btnStopClick();
    log.calls.clear();
    form.FormActivate();
    EXPECT_THAT(log.calls, IsEmpty());
    EXPECT_FALSE(control.focused);
}

TEST_F(MainFormTest, EachWindowEventReachesItsHandlerAndAFailureIsShownOnce) {
    StartShown(PlayerFile(movie));
    const FormEvents events = form.Events();

    events.resized();
    EXPECT_THAT(log.calls, ElementsAreArray(Concat({{"window.EnableDoubleBuffering"}, Reshow()})));

    log.calls.clear();
    events.focused();
    EXPECT_THAT(log.calls, ElementsAre("control.Focus"));

    control.stopFailure = "The movie could not be stopped.";
    events.clicked(BarButton::Stop);
    EXPECT_THAT(window.errors, ElementsAre("The movie could not be stopped."));
    ExpectPlaying();
    control.stopFailure.reset();

    events.clicked(BarButton::FullSize);
    ASSERT_TRUE(form.IsFullScreen());
    events.queued({MessageKind::KeyDown, VirtualKeyEscape});
    EXPECT_FALSE(form.IsFullScreen());

    events.destroyed();
    EXPECT_FALSE(fs::exists(moviePath()));
    EXPECT_EQ(window.errors.size(), 1u);
}

TEST_F(MainFormTest, AnEngineFailureShowsOneMessageAndEndsThePlayerAsClosingDoes) {
    StartShown(PlayerFile(movie));

    form.EngineFailed("The web engine could not start (HRESULT 0x80004005).");
    form.EngineFailed("The web engine stopped unexpectedly.");

    EXPECT_THAT(log.calls, ElementsAre("window.ShowError",
                                       "window.Terminate " + std::to_string(StartFailureExitStatus),
                                       "window.Close"));
    EXPECT_THAT(window.errors, ElementsAre("The web engine could not start (HRESULT 0x80004005)."));
}

TEST_F(MainFormTest, StageLargerThanTheWorkAreaIsShrunkToFitKeepingItsAspect) {
    // 2000 x 1500 pixels on a 1024 x 768 work area whose height runs out first.
    window.workArea = {0, 0, 1024, 768};

    StartShown(PlayerFile(MinimalMovie({0, 40000, 0, 30000}, Compression::None)));

    const ClientSize client = window.GetClientSize();
    EXPECT_EQ(client, (ClientSize{925, 729}));
    EXPECT_LE(window.bounds.width, window.workArea.width);
    EXPECT_LE(window.bounds.height, window.workArea.height);
    EXPECT_NEAR(double(client.width) / (client.height - ControlBarHeight), 2000.0 / 1500.0, 0.01);
}

// FSCommands ------------------------------------------------------------------------------------

enum class Before { Windowed, FullScreen, Stopped };
enum class Effect {
    None,
    EntersFullScreen,
    LeavesFullScreen,
    RequestsClose,
    NoScale,
    ShowAll,
    TrimsMenu,
    FullMenu,
    RefusesExec,
};

struct CommandCase {
    const char* name;
    Before before;
    const char* command;
    const char* args;
    Effect effect;
    bool trapsEscape = false;
};
void PrintTo(const CommandCase& row, std::ostream* out) {
    *out << row.name;
}

class MainFormMovieCommandTest : public MainFormTest,
                                 public testing::WithParamInterface<CommandCase> {
protected:
    static constexpr WindowBounds UserPlacement{57, 83, 501, 713};

    // The calls of Full size from a playing window, and of leaving full screen for `placement`.
    static std::vector<std::string> FullSizeCalls() {
        return Concat({{"window.EnableDoubleBuffering", "window.SetWindowState Maximized",
                        "window.EnableDoubleBuffering"},
                       Reshow(),
                       {"window.SetBarHeight 0", "window.SetBorderStyle None"},
                       Reshow()});
    }

    static std::vector<std::string> LeaveFullScreenCalls(const WindowBounds& placement) {
        return Concat(
            {{"window.SetBarHeight 35", "window.SetButtonGroupTop 4",
              "window.SetWindowState Normal", "window.SetTop " + std::to_string(placement.top),
              "window.SetLeft " + std::to_string(placement.left),
              "window.SetHeight " + std::to_string(placement.height),
              "window.SetWidth " + std::to_string(placement.width), "window.SetBarHeight 35",
              "window.SetButtonGroupTop 3", "window.SetBorderStyle Sizeable",
              "window.EnableDoubleBuffering"},
             Reshow(),
             {"window.EnableDoubleBuffering"},
             Reshow()});
    }

    std::vector<std::string> ExpectedCalls() const {
        switch (GetParam().effect) {
            case Effect::None:
                return {};
            case Effect::EntersFullScreen:
                return FullSizeCalls();
            case Effect::LeavesFullScreen:
                return LeaveFullScreenCalls(UserPlacement);
            case Effect::RequestsClose:
                return {"window.Close"};
            case Effect::NoScale:
                return {"control.SetScaleMode NoScale"};
            case Effect::ShowAll:
                return {"control.SetScaleMode ShowAll"};
            case Effect::TrimsMenu:
                return {"control.SetMenu false"};
            case Effect::FullMenu:
                return {"control.SetMenu true"};
            case Effect::RefusesExec:
                return {"window.ReportRefusedExec " + std::string(GetParam().args)};
        }
        return {};
    }
};

TEST_P(MainFormMovieCommandTest, ActsAsTheProjectorDoesAndLeavesAllElseAsItWas) {
    const CommandCase& row = GetParam();
    StartShown(PlayerFile(movie));
    window.bounds = UserPlacement;
    if (row.before == Before::FullScreen) form.btnFullsizeClick();
    if (row.before == Before::Stopped) form.btnStopClick();
    log.calls.clear();

    form.MovieCommand(row.command, row.args);

    EXPECT_THAT(log.calls, ElementsAreArray(ExpectedCalls()));
    const bool fullScreenAfter = row.before == Before::FullScreen
                                     ? row.effect != Effect::LeavesFullScreen
                                     : row.effect == Effect::EntersFullScreen;
    EXPECT_EQ(form.IsFullScreen(), fullScreenAfter);
    if (!fullScreenAfter) {
        EXPECT_EQ(window.bounds, UserPlacement);
    }
    if (row.before == Before::Stopped) {
        ExpectStopped();
    } else {
        ExpectPlaying();
    }

    // Whatever the command, Escape in full screen leaves it unless the movie keeps the key.
    if (!form.IsFullScreen()) form.btnFullsizeClick();
    bool handled = false;
    form.MyOnMessage({MessageKind::KeyDown, VirtualKeyEscape}, handled);
    EXPECT_EQ(form.IsFullScreen(), row.trapsEscape);
    EXPECT_FALSE(handled);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MainFormMovieCommandTest,
    testing::Values(
        CommandCase{"Quit", Before::Windowed, "quit", "", Effect::RequestsClose},
        CommandCase{"QuitInAnyCaseWithAnyArguments", Before::Windowed, "QUIT", "now",
                    Effect::RequestsClose},
        CommandCase{"QuitFromFullScreen", Before::FullScreen, "quit", "", Effect::RequestsClose},
        CommandCase{"FullScreenTrue", Before::Windowed, "fullscreen", "true",
                    Effect::EntersFullScreen},
        CommandCase{"FullScreenOneInAnyCase", Before::Windowed, "FullScreen", "1",
                    Effect::EntersFullScreen},
        CommandCase{"FullScreenTrueInCapitals", Before::Windowed, "fullscreen", "TRUE",
                    Effect::EntersFullScreen},
        CommandCase{"FullScreenTrueWhenAlreadyFullScreen", Before::FullScreen, "fullscreen", "true",
                    Effect::None},
        CommandCase{"FullScreenTrueWhileStopped", Before::Stopped, "fullscreen", "true",
                    Effect::None},
        CommandCase{"FullScreenFalse", Before::FullScreen, "fullscreen", "false",
                    Effect::LeavesFullScreen},
        CommandCase{"FullScreenZero", Before::FullScreen, "fullscreen", "0",
                    Effect::LeavesFullScreen},
        CommandCase{"FullScreenFalseWhenWindowed", Before::Windowed, "fullscreen", "false",
                    Effect::None},
        CommandCase{"FullScreenYesIsNoAnswer", Before::Windowed, "fullscreen", "yes", Effect::None},
        CommandCase{"FullScreenEmptyIsNoAnswer", Before::FullScreen, "fullscreen", "",
                    Effect::None},
        CommandCase{"FullScreenPaddedIsNoAnswer", Before::Windowed, "fullscreen", " true",
                    Effect::None},
        CommandCase{"AllowScaleFalse", Before::Windowed, "allowscale", "false", Effect::NoScale},
        CommandCase{"AllowScaleZeroInFullScreen", Before::FullScreen, "allowscale", "0",
                    Effect::NoScale},
        CommandCase{"AllowScaleTrue", Before::Windowed, "AllowScale", "True", Effect::ShowAll},
        CommandCase{"AllowScaleWhileStopped", Before::Stopped, "allowscale", "false",
                    Effect::NoScale},
        CommandCase{"AllowScaleNoIsNoAnswer", Before::Windowed, "allowscale", "no", Effect::None},
        CommandCase{"ShowMenuFalse", Before::Windowed, "showmenu", "false", Effect::TrimsMenu},
        CommandCase{"ShowMenuOne", Before::FullScreen, "SHOWMENU", "1", Effect::FullMenu},
        CommandCase{"ShowMenuOffIsNoAnswer", Before::Windowed, "showmenu", "off", Effect::None},
        CommandCase{"TrapAllKeysTrue", Before::Windowed, "trapallkeys", "true", Effect::None, true},
        CommandCase{"TrapAllKeysOneInFullScreen", Before::FullScreen, "TrapAllKeys", "1",
                    Effect::None, true},
        CommandCase{"TrapAllKeysFalse", Before::FullScreen, "trapallkeys", "false", Effect::None},
        CommandCase{"TrapAllKeysMaybeIsNoAnswer", Before::Windowed, "trapallkeys", "maybe",
                    Effect::None},
        CommandCase{"ExecIsRefused", Before::Windowed, "exec", "calc.exe", Effect::RefusesExec},
        CommandCase{"ExecInFullScreenIsRefused", Before::FullScreen, "EXEC", "/usr/bin/xterm -e sh",
                    Effect::RefusesExec},
        CommandCase{"UnknownCommand", Before::Windowed, "launch", "calc.exe", Effect::None},
        CommandCase{"EmptyCommand", Before::FullScreen, "", "", Effect::None},
        CommandCase{"NameWithASpaceIsUnknown", Before::Windowed, "quit ", "", Effect::None}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainFormTest, TrapAllKeysKeepsEscapeForTheMovieWhileADoubleClickStillLeaves) {
    StartShown(PlayerFile(movie));
    const auto deliver = [&](QueuedMessage message) {
        bool handled = false;
        form.MyOnMessage(message, handled);
        EXPECT_FALSE(handled) << "the key still reaches the movie";
    };

    form.MovieCommand("trapallkeys", "true");
    form.MovieCommand("fullscreen", "true");
    ASSERT_TRUE(form.IsFullScreen());
    deliver({MessageKind::KeyDown, VirtualKeyEscape});
    deliver({MessageKind::KeyUp, VirtualKeyEscape});
    EXPECT_TRUE(form.IsFullScreen());
    deliver({MessageKind::LeftButtonDoubleClick, 0});
    EXPECT_FALSE(form.IsFullScreen());

    // An answer that is not a switch keeps the keys where they are; false gives Escape back.
    form.btnFullsizeClick();
    form.MovieCommand("trapallkeys", "");
    deliver({MessageKind::KeyDown, VirtualKeyEscape});
    EXPECT_TRUE(form.IsFullScreen());
    form.MovieCommand("trapallkeys", "FALSE");
    deliver({MessageKind::KeyUp, VirtualKeyEscape});
    EXPECT_FALSE(form.IsFullScreen());
}

TEST_F(MainFormTest, AMovieCommandReachesItsHandlerAndAFailureIsShownOnce) {
    StartShown(PlayerFile(movie));
    const FormEvents events = form.Events();

    events.movieCommand("fullscreen", "true");
    EXPECT_TRUE(form.IsFullScreen());
    events.movieCommand("allowscale", "false");
    EXPECT_EQ(control.scaleMode, ScaleMode::NoScale);

    control.settingFailure = "The menu could not be changed.";
    events.movieCommand("showmenu", "false");
    EXPECT_THAT(window.errors, ElementsAre("The menu could not be changed."));
    EXPECT_TRUE(form.IsFullScreen());
    ExpectPlaying();
}

}  // namespace
}  // namespace vorlenta::test
