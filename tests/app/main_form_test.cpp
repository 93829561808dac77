/*
 * Exercises TMainForm from start-up to destruction against a fake window, playback control and
 * platform, but with real player files and temporary folders on disk. A test writes a player file,
 * starts the form, calls its handlers directly or through the callbacks from Events(), and reads
 * the outcome back from the fakes. Seen gathers that outcome into one comparable value, so a test
 * can show that an event changed nothing, or just what it names. Conditions that start-up depends
 * on, such as the work area or a failing control, have to be set before Start(). Derived fixtures
 * run the same steps over tables of cases.
 */
#include "app/main_form.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/client_fit.hpp"
#include "app/event_dispatch.hpp"
#include "app/exit_status.hpp"
#include "bundled_player_file.hpp"
#include "fake_main_window.hpp"
#include "fake_platform.hpp"
#include "fake_playback_control.hpp"
#include "movie/packed_settings.hpp"
#include "movie/player_file_items.hpp"
#include "movie/private_folder.hpp"
#include "player_file.hpp"
#include "support/swf_writer.hpp"
#include "support/test_files.hpp"

namespace vorlenta::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace fs = std::filesystem;

// Stage edges in twips, twenty to a pixel, in the order left, right, top, bottom: 16000 / 20 = 800
// pixels wide and 12000 / 20 = 600 high.
constexpr Rect HolidayStage{0, 16000, 0, 12000};

// Each way of ending at start-up is told apart from success and from the other.
static_assert(NoMovieExitStatus != 0);
static_assert(StartFailureExitStatus != 0);
static_assert(StartFailureExitStatus != NoMovieExitStatus);

// What a user can tell of the player at one moment: the window, its bar and buttons, the movie
// and what the player said.
struct Seen {
    // Now() fills these fields by position, so their order must match the list there. Neighbours
    // of one type, such as movieStarts and movieRepaints, could be swapped without the compiler
    // noticing.
    WindowBounds bounds;
    bool fullScreen = false;
    BarLayout bar;
    std::map<BarButton, bool> buttonEnabled;
    fs::path movie;
    bool movieShows = false;
    bool movieHasTheKeys = false;
    int movieStarts = 0;
    int movieRepaints = 0;
    ScaleMode scaleMode = ScaleMode::ShowAll;
    bool fullMenu = true;
    int closeRequests = 0;
    std::vector<std::string> refusedPrograms;
    std::vector<std::string> errors;
    // Compares all the fields, so a field added to Seen at once becomes part of each "nothing
    // changed" check.
    friend bool operator==(const Seen&, const Seen&) = default;
};
// GoogleTest finds this by argument-dependent lookup and calls it when a comparison of two Seen
// values fails. Refused programs and errors are printed as counts, so values that differ just in
// the text of a message print alike. The map is const, hence at(), which throws if a button has no
// entry.
void PrintTo(const Seen& seen, std::ostream* out) {
    *out << "bounds " << seen.bounds.left << "," << seen.bounds.top << " " << seen.bounds.width
         << "x" << seen.bounds.height << (seen.fullScreen ? ", full screen" : "") << ", bar "
         << seen.bar.height << " high with buttons at " << seen.bar.buttonGroupTop << ", Play "
         << seen.buttonEnabled.at(BarButton::Play) << " Stop "
         << seen.buttonEnabled.at(BarButton::Stop) << " Full size "
         << seen.buttonEnabled.at(BarButton::FullSize) << ", movie " << seen.movie
         << (seen.movieShows ? " shown" : " hidden")
         << (seen.movieHasTheKeys ? " with the keys" : "") << ", " << seen.movieStarts
         << " starts, " << seen.movieRepaints << " repaints, "
         << (seen.scaleMode == ScaleMode::NoScale ? "unscaled" : "scaled")
         << (seen.fullMenu ? "" : ", trimmed menu") << ", " << seen.closeRequests
         << " close requests, " << seen.refusedPrograms.size() << " refused programs, "
         << seen.errors.size() << " errors";
}

// Holds one player with its fakes and its own scratch folder; GoogleTest builds a fresh one for
// each test, so no state passes from test to test.
class MainFormTest : public testing::Test {
protected:
    // The platform names this folder as the temporary one, and fs::is_empty() throws for a folder
    // that does not exist. Keeping it apart from the program file lets a test prove a complete
    // clean-up by finding it empty.
    void SetUp() override { fs::create_directory(scratch.path() / "temp"); }

    // Starts the player on the given file and shows its window, as a front end does.
    void StartShown(const std::vector<std::byte>& playerFile) {
        // The file has to be on disk before Start(), which takes the movie from it. Tests that
        // expect start-up to fail call Start() themselves, because the assertion here demands
        // success.
        WriteBytes(programPath, playerFile);
        ASSERT_TRUE(form.Start());
        window.showing = true;
    }

    // Inside the folder this running copy made for itself.
    fs::path moviePath() const { return form.MoviePath(); }

    // Copies the state out of the fakes, so a value taken before an event stays as it was while
    // the fakes move on.
    Seen Now() const {
        return Seen{window.bounds,
                    window.fullScreen,
                    window.bar,
                    window.buttonEnabled,
                    control.movie,
                    control.visible,
                    control.focused,
                    control.startsFromFirstFrame,
                    control.repaints,
                    control.scaleMode,
                    control.menu,
                    window.closeRequests,
                    window.refusedPrograms,
                    window.errors};
    }

    // Playing is checked from both sides: the buttons offer Stop and Full size but not Play, and
    // the control shows the temporary movie. Focus and the number of starts are left to the tests,
    // since they differ between the ways of getting here.
    void ExpectPlaying() const {
        EXPECT_FALSE(window.buttonEnabled.at(BarButton::Play));
        EXPECT_TRUE(window.buttonEnabled.at(BarButton::Stop));
        EXPECT_TRUE(window.buttonEnabled.at(BarButton::FullSize));
        EXPECT_TRUE(control.visible);
        EXPECT_EQ(control.movie, moviePath());
    }

    // The mirror image of ExpectPlaying(). Hiding the control is not enough: it must also have let
    // go of the temporary movie and hold EmptyMovie instead.
    void ExpectStopped() const {
        EXPECT_TRUE(window.buttonEnabled.at(BarButton::Play));
        EXPECT_FALSE(window.buttonEnabled.at(BarButton::Stop));
        EXPECT_FALSE(window.buttonEnabled.at(BarButton::FullSize));
        EXPECT_FALSE(control.visible);
        EXPECT_EQ(control.movie, EmptyMovie);
    }

    // Windowed, with its sizeable frame, at `placement`, above the bar as start-up laid it out.
    void ExpectWindowedAt(const WindowBounds& placement) const {
        // The form's own idea of its mode and the window's actual state are checked separately, so
        // that one cannot change without the other.
        EXPECT_FALSE(form.IsFullScreen());
        EXPECT_FALSE(window.fullScreen);
        EXPECT_EQ(window.bounds, placement);
        // 35 is the height of the bar and 3 the top of its button group. Full screen sets the
        // height to 0, so this also shows that the bar came back.
        EXPECT_EQ(window.bar, (BarLayout{35, 3}));
    }

    // Members are built in the order they are declared: the two paths need scratch, the platform
    // needs both paths, and the form needs the three fakes. They are destroyed in reverse, so the
    // form goes before the fakes it works on. Keep this order when adding members.
    TempDir scratch;
    // The program carries no extension, as on the POSIX platform the tests run on; the temporary
    // folder ends in a separator, as the system's own answer does.
    const fs::path programPath = scratch.path() / "Holiday";
    const fs::path temporaryFolder = scratch.path() / "temp" / "";
    // Compressed, as player files usually carry their movie.
    const std::vector<std::byte> movie = MinimalMovie(HolidayStage, Compression::Zlib);

    FakeMainWindow window;
    FakePlaybackControl control;
    FakePlatform platform{programPath, temporaryFolder};
    TMainForm form{window, control, platform};
};

// Covers the whole of a successful start-up. The other tests rely on this state and check just
// what they change in it.
TEST_F(MainFormTest, HolidayStartsPlayingInAWindowFittedToItsStage) {
    WriteBytes(programPath, PlayerFile(movie));

    ASSERT_TRUE(form.Start());

    EXPECT_TRUE(window.hookInstalled);
    EXPECT_EQ(moviePath().filename(), "Nabrix_Holiday.swf");
    // Reached through the folder's descriptor: the folder by its name is where it was made.
    const fs::path folder = fs::canonical(moviePath()).parent_path();
    EXPECT_EQ(folder.parent_path(), fs::canonical(scratch.path() / "temp"));
    EXPECT_TRUE(IsPrivateFolderName(folder.filename().string()));
    // The movie is written out byte for byte, still compressed; start-up does not unpack it on the
    // way to disk.
    EXPECT_EQ(ReadBytes(moviePath()), movie);
    // The stage is 800 x 600 pixels and the bar takes another 35 below it: 600 + 35 = 635.
    EXPECT_EQ(window.ClientArea(), (ClientSize{800, 635}));
    EXPECT_EQ(window.bar, (BarLayout{35, 3}));
    EXPECT_EQ(window.caption, "Vorlenta - Holiday");
    EXPECT_FALSE(form.IsFullScreen());
    // No exit status has been set, which differs from a status of 0.
    EXPECT_FALSE(window.exitStatus);
    EXPECT_THAT(window.errors, IsEmpty());
    EXPECT_EQ(control.startsFromFirstFrame, 1);
    ExpectPlaying();
}

// A player file that carries no movie is not treated as damage: there is no message, just an exit
// status of its own. Compare the start-up failures further down, which show one message and end
// with StartFailureExitStatus.
TEST_F(MainFormTest, PlayerFileWithoutMovieEndsSilentlyWithoutWindowOrTemporaryMovie) {
    WriteBytes(programPath, PlayerFileWithoutMovie());

    EXPECT_FALSE(form.Start());

    EXPECT_EQ(window.exitStatus, NoMovieExitStatus);
    EXPECT_THAT(window.errors, IsEmpty());
    EXPECT_EQ(control.startsFromFirstFrame, 0);
    EXPECT_EQ(window.caption, "Vorlenta") << "start-up went no further";
    EXPECT_TRUE(fs::is_empty(scratch.path() / "temp")) << "nothing left behind, not even a folder";
}

TEST_F(MainFormTest, FormDestroyDeletesTheTemporaryMovieWithItsFolder) {
    StartShown(PlayerFile(movie));
    // Without this check the test would also pass if no movie had ever been written.
    ASSERT_TRUE(fs::exists(moviePath()));

    form.FormDestroy();

    EXPECT_TRUE(fs::is_empty(scratch.path() / "temp"));
}

// Where the movie's relative paths lead, for a control that reads files from disk and for one
// that does not: a bundle's files are written out beside the temporary movie only for the first.
struct ContentCase {
    const char* name;
    bool bundled;
    bool filesBeside;
    bool readsFilesFromDisk;
};
void PrintTo(const ContentCase& row, std::ostream* out) {
    *out << row.name;
}

// Runs the start-up of MainFormTest with player files that carry packed settings, and checks what
// the control is told about the movie's files.
class MainFormContentTest : public MainFormTest, public testing::WithParamInterface<ContentCase> {
protected:
    // Builds the player file for the current row. A bundled one holds the movie under the name
    // given in the settings, with two more files beside it; the other kind carries the settings as
    // a single item and the movie by itself, and its bundle name stays empty.
    std::vector<std::byte> Game() const {
        const PackedSettings settings{
            GetParam().bundled ? "swf/main.swf" : "", GetParam().filesBeside, {}};
        if (!GetParam().bundled) {
            return PlayerFileWithItems(
                StandInStub(),
                ItemArea({{std::string(SettingsItemKind), EncodePackedSettings(settings)}}), movie);
        }
        // One file lies next to the main movie below swf and one at the root of the bundle,
        // outside the movie's folder. Both must come out, so the test notices if just the movie's
        // own folder is written.
        return BundledPlayerFile(movie, settings,
                                 {{"swf/levels/level2.swf", level}, {"data.txt", text}});
    }

    // Every file below `folder`, by its '/'-separated path.
    static std::map<std::string, std::vector<std::byte>> FilesBelow(const fs::path& folder) {
        std::map<std::string, std::vector<std::byte>> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                files[fs::relative(entry.path(), folder).generic_string()] =
                    ReadBytes(entry.path());
            }
        }
        return files;
    }

    const std::vector<std::byte> level = MinimalMovie(Rect{0, 2000, 0, 2000}, Compression::None);
    const std::vector<std::byte> text = Bytes("score=42");
};

TEST_P(MainFormContentTest, TheControlIsToldWhereOnDiskTheMoviesFilesAreAndTheyGoWithTheFolder) {
    // Has to be set before the start, because start-up decides by it whether to write the bundle's
    // files to disk.
    control.readsFilesFromDisk = GetParam().readsFilesFromDisk;
    StartShown(Game());
    ExpectPlaying();
    const fs::path privateFolder = moviePath().parent_path();
    const fs::path extracted = privateFolder / "content";

    // Both conditions are needed: with no bundle there is nothing to extract, and a control that
    // does not read from disk gets no extracted copy.
    if (GetParam().bundled && GetParam().readsFilesFromDisk) {
        // Relative paths start from the folder of the main movie, not from the root of the bundle:
        // swf/main.swf makes it content/swf. This also holds when the settings allow files beside
        // the player, so the bundle comes first.
        EXPECT_EQ(control.contentFolder, extracted / "swf");
        EXPECT_EQ(
            FilesBelow(extracted),
            (std::map<std::string, std::vector<std::byte>>{
                {"data.txt", text}, {"swf/levels/level2.swf", level}, {"swf/main.swf", movie}}));
    } else {
        // With nothing extracted, the content folder is the player's own folder if the settings
        // allow files beside it, and empty otherwise.
        EXPECT_FALSE(fs::exists(extracted));
        EXPECT_EQ(control.contentFolder,
                  GetParam().filesBeside ? programPath.parent_path() : fs::path());
    }
    // These two are passed on from the settings whether or not the control reads files from disk.
    EXPECT_EQ(control.bundleMovieName, GetParam().bundled ? "swf/main.swf" : "");
    EXPECT_EQ(control.filesBeside, GetParam().filesBeside);

    // The extracted tree lies inside the private folder, so removing that folder has to take
    // nested directories along, not just the movie.
    form.FormDestroy();
    EXPECT_TRUE(fs::is_empty(scratch.path() / "temp"));
}

// The flags stand in the order bundled, filesBeside, readsFilesFromDisk. The lambda turns each
// row's name into part of the test's name, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainFormContentTest,
    testing::Values(ContentCase{"BundleForTheFlashControl", true, false, true},
                    ContentCase{"BundleForThePage", true, false, false},
                    ContentCase{"BundleAndFilesBesideForTheFlashControl", true, true, true},
                    ContentCase{"FilesBesideForTheFlashControl", false, true, true},
                    ContentCase{"FilesBesideForThePage", false, true, false},
                    ContentCase{"MovieAloneForTheFlashControl", false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainFormTest, ABundleFileDamagedInThePlayerFileIsRefusedAsDamageAndNothingStays) {
    const PackedSettings settings{"main.swf", false, {}};
    std::vector<std::byte> file =
        BundledPlayerFile(movie, settings, {{"data.txt", Bytes("score=42, kept as it was")}});
    // The file's first byte, just after its name in its local header.
    const std::string name = "content/data.txt";
    // Compares std::byte with char through the predicate, since the two types have no common
    // comparison. The first occurrence of the name is the one used.
    const auto at = std::search(file.begin(), file.end(), name.begin(), name.end(),
                                [](std::byte b, char c) { return b == std::byte(c); });
    // Not finding the name would leave the iterator at the end, and the write below would then be
    // out of bounds.
    ASSERT_NE(at, file.end());
    // XOR with a value other than zero changes the byte whatever it held, while the length of the
    // file and all its offsets stay the same. So the damage lies in the content alone.
    at[static_cast<std::ptrdiff_t>(name.size())] ^= std::byte{0x55};
    WriteBytes(programPath, file);
    // The bundle's files are written out just for a control that reads from disk, so this makes
    // start-up unpack the damaged one.
    control.readsFilesFromDisk = true;

    EXPECT_FALSE(form.Start());

    ASSERT_EQ(window.errors.size(), 1u);
    EXPECT_THAT(window.errors.front(), HasSubstr("damaged"));
    EXPECT_EQ(window.exitStatus, StartFailureExitStatus);
    EXPECT_EQ(control.startsFromFirstFrame, 0);
    EXPECT_TRUE(fs::is_empty(scratch.path() / "temp"));
}

// One way for start-up to fail: either the player file itself is bad, or the file is good and
// controlFails makes the control reject the movie.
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
    // Set before Start(), as the control is given the movie during start-up.
    if (GetParam().controlFails) control.setMovieFailure = "The movie could not be loaded.";

    EXPECT_FALSE(form.Start());

    // Fatal, because front() on an empty vector is undefined behaviour.
    ASSERT_EQ(window.errors.size(), 1u);
    EXPECT_FALSE(window.errors.front().empty());
    EXPECT_EQ(window.exitStatus, StartFailureExitStatus);
    EXPECT_EQ(control.startsFromFirstFrame, 0);
    // Holds for the control's failure too, where player file and movie are both sound: nothing
    // start-up made may outlast it.
    EXPECT_TRUE(fs::is_empty(scratch.path() / "temp"));
}

// The third row builds its movie again instead of using the fixture's member, since the table is
// evaluated outside any fixture object.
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
    ExpectStopped();
    EXPECT_FALSE(control.focused);
    // Stop keeps the temporary movie on disk, so a later Play can load it again.
    EXPECT_TRUE(fs::exists(moviePath()));

    form.btnPlayClick();
    ExpectPlaying();
    // One start came from start-up and the second from Play, so the movie was reloaded and not
    // merely resumed.
    EXPECT_EQ(control.startsFromFirstFrame, 2);
    EXPECT_TRUE(control.focused);
}

// Removes just the movie and leaves its private folder in place; Play then writes the same bytes
// there again.
TEST_F(MainFormTest, PlayRecreatesADeletedTemporaryMovieFromThePlayerFile) {
    StartShown(PlayerFile(movie));
    form.btnStopClick();
    fs::remove(moviePath());

    form.btnPlayClick();

    EXPECT_EQ(ReadBytes(moviePath()), movie);
    EXPECT_EQ(control.startsFromFirstFrame, 2);
    ExpectPlaying();
}

// The temporary movie is gone and the player file has been replaced since start-up, so Play finds
// no movie in either place. That counts as nothing to do: no message, no exit status and no change
// to the buttons.
TEST_F(MainFormTest, PlayDoesNothingWhenThePlayerFileNoLongerCarriesAMovie) {
    StartShown(PlayerFile(movie));
    form.btnStopClick();
    fs::remove(moviePath());
    WriteBytes(programPath, PlayerFileWithoutMovie());
    // Taken after the stop, so the comparison below covers the click on Play alone.
    const Seen before = Now();

    form.btnPlayClick();

    EXPECT_EQ(Now(), before);
    EXPECT_FALSE(fs::exists(moviePath()));
    ExpectStopped();
}

// The repaint is counted from a value read after start-up, so the test does not depend on how
// often start-up itself repaints.
TEST_F(MainFormTest, ResizeReshowsAndFocusesAVisibleControl) {
    StartShown(PlayerFile(movie));
    const int repaints = control.repaints;

    form.FormResize();

    EXPECT_EQ(control.repaints, repaints + 1);
    EXPECT_TRUE(control.visible);
    EXPECT_TRUE(control.focused);
}

// The comparison includes the repaint count and the focus, so a hidden control is neither redrawn
// nor given the keys.
TEST_F(MainFormTest, ResizeAfterStopLeavesTheControlHidden) {
    StartShown(PlayerFile(movie));
    form.btnStopClick();
    const Seen before = Now();

    form.FormResize();

    EXPECT_EQ(Now(), before);
    ExpectStopped();
}

// One message that ends full screen. The second value of a message is its key; the double click
// has none and uses 0.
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
    // The placement is written straight into the fake with no event sent to the form. The form
    // must therefore read it at the moment it goes full screen; one remembered from start-up would
    // fail the check after leaving.
    window.bounds = userPlacement;
    const int repaints = control.repaints;

    form.btnFullsizeClick();
    EXPECT_TRUE(form.IsFullScreen());
    EXPECT_TRUE(window.fullScreen);
    EXPECT_EQ(window.bounds, (WindowBounds{0, 0, 1040, 1920}));
    EXPECT_EQ(window.bar.height, 0);
    EXPECT_GT(control.repaints, repaints) << "the movie is drawn at the size of the screen";
    EXPECT_TRUE(control.focused);
    ExpectPlaying();

    bool handled = false;
    form.MyOnMessage(GetParam().message, handled);

    // The hook acts on the message but does not claim it, so it still goes on to its usual
    // receiver.
    EXPECT_FALSE(handled);
    ExpectWindowedAt(userPlacement);
    EXPECT_TRUE(control.focused);
    // The count stays at the one start made by start-up; a reload on the way out would make it 2.
    EXPECT_EQ(control.startsFromFirstFrame, 1) << "the movie goes on, not from its start";
    ExpectPlaying();
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MainFormFullScreenTest,
    testing::Values(LeavingMessage{"EscapeKeyDown", {MessageKind::KeyDown, VirtualKeyEscape}},
                    LeavingMessage{"EscapeKeyUp", {MessageKind::KeyUp, VirtualKeyEscape}},
                    LeavingMessage{"LeftButtonDoubleClick",
                                   {MessageKind::LeftButtonDoubleClick, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Sends two groups of messages in both modes: those that leave full screen and those that do not.
// In a window neither group may change anything, so a double click there does not enter full
// screen either.
TEST_F(MainFormTest, HookIsInertInWindowedModeAndForOtherMessages) {
    StartShown(PlayerFile(movie));
    const std::vector<QueuedMessage> leaving{{MessageKind::KeyDown, VirtualKeyEscape},
                                             {MessageKind::KeyUp, VirtualKeyEscape},
                                             {MessageKind::LeftButtonDoubleClick, 0}};
    // One of these carries the Escape code with the kind Other, which shows that the hook looks at
    // the kind of message as well as the key.
    const std::vector<QueuedMessage> others{{MessageKind::KeyDown, 0x0D},
                                            {MessageKind::KeyUp, 0x41},
                                            {MessageKind::Other, VirtualKeyEscape},
                                            {MessageKind::Other, 0}};
    const auto deliver = [&](const std::vector<QueuedMessage>& messages) {
        for (const QueuedMessage& message : messages) {
            // Starts as false for each message, so the result of one cannot hide that of the next.
            bool handled = false;
            form.MyOnMessage(message, handled);
            EXPECT_FALSE(handled);
        }
    };
    const WindowBounds userPlacement{40, 60, 600, 820};
    window.bounds = userPlacement;
    const Seen windowed = Now();

    deliver(leaving);
    deliver(others);
    EXPECT_EQ(Now(), windowed);

    form.btnFullsizeClick();
    const Seen fullScreen = Now();
    deliver(others);
    EXPECT_EQ(Now(), fullScreen);
    EXPECT_TRUE(form.IsFullScreen());

    // The key-down leaves full screen; its key-up, and everything after, find a window already
    // where the user put it.
    deliver({leaving.front()});
    const Seen back = Now();
    deliver(leaving);
    EXPECT_EQ(Now(), back);
    ExpectWindowedAt(userPlacement);
}

// The handler lets the control's failure pass to DispatchEvent, which shows it and returns false.
// The buttons and the movie must still be as they were while playing, so nothing may change before
// the control has stopped.
TEST_F(MainFormTest, FailingStopShowsOneMessageAndStaysPlaying) {
    StartShown(PlayerFile(movie));
    control.stopFailure = "The movie could not be stopped.";

    EXPECT_FALSE(DispatchEvent(window, [&] { form.btnStopClick(); }));

    EXPECT_THAT(window.errors, ElementsAre("The movie could not be stopped."));
    ExpectPlaying();

    // With the failure cleared, the same click succeeds and adds no message, which shows that the
    // failed attempt left nothing in the way.
    control.stopFailure.reset();
    EXPECT_TRUE(DispatchEvent(window, [&] { form.btnStopClick(); }));
    EXPECT_EQ(window.errors.size(), 1u);
    ExpectStopped();
}

// Differs from a player file without a movie, where Play stays silent: a damaged one is a failure
// and is reported. No partly written movie may remain.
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

// Stop, Play and Full size are clicked in this order so that each leaves the state the next one
// needs.
TEST_F(MainFormTest, AClickRunsTheHandlerOfTheButtonClicked) {
    StartShown(PlayerFile(movie));

    form.Click(BarButton::Stop);
    ExpectStopped();

    form.Click(BarButton::Play);
    ExpectPlaying();
    EXPECT_EQ(control.startsFromFirstFrame, 2);
    EXPECT_FALSE(form.IsFullScreen());

    form.Click(BarButton::FullSize);
    EXPECT_TRUE(form.IsFullScreen());
    EXPECT_TRUE(window.fullScreen);
}

TEST_F(MainFormTest, TheFocusGoesToTheMovieWhenTheWindowGetsItAndTheMovieShows) {
    StartShown(PlayerFile(movie));
    // A message box had the focus.
    control.focused = false;

    form.FormActivate();
    EXPECT_TRUE(control.focused);

    form.btnStopClick();
    form.FormActivate();
    // The focus was given up by the stop, and a hidden control must not get it back when the
    // window is activated.
    EXPECT_FALSE(control.focused);
    ExpectStopped();
}

// Goes through the callbacks that a real window would call. Unlike a direct call to a handler,
// they show a failure themselves, so nothing is thrown back at the caller.
TEST_F(MainFormTest, EachWindowEventReachesItsHandlerAndAFailureIsShownOnce) {
    StartShown(PlayerFile(movie));
    const FormEvents events = form.Events();
    const int repaints = control.repaints;

    events.resized();
    EXPECT_EQ(control.repaints, repaints + 1);

    control.focused = false;
    events.focused();
    EXPECT_TRUE(control.focused);

    control.stopFailure = "The movie could not be stopped.";
    events.clicked(BarButton::Stop);
    EXPECT_THAT(window.errors, ElementsAre("The movie could not be stopped."));
    ExpectPlaying();
    // Cleared before the remaining events, so the count at the end can prove that none of them
    // added a second message.
    control.stopFailure.reset();

    events.clicked(BarButton::FullSize);
    ASSERT_TRUE(form.IsFullScreen());
    events.queued({MessageKind::KeyDown, VirtualKeyEscape});
    EXPECT_FALSE(form.IsFullScreen());

    // Comes last because it deletes the temporary movie, which the events before it still need.
    events.destroyed();
    EXPECT_FALSE(fs::exists(moviePath()));
    EXPECT_EQ(window.errors.size(), 1u);
}

// The engine may report more than one failure. The first one sets the message, and the second adds
// neither a message nor another close request.
TEST_F(MainFormTest, AnEngineFailureShowsOneMessageAndEndsThePlayerAsClosingDoes) {
    StartShown(PlayerFile(movie));

    form.EngineFailed("The web engine could not start (HRESULT 0x80004005).");
    form.EngineFailed("The web engine stopped unexpectedly.");

    EXPECT_THAT(window.errors, ElementsAre("The web engine could not start (HRESULT 0x80004005)."));
    EXPECT_EQ(window.exitStatus, StartFailureExitStatus);
    EXPECT_EQ(window.closeRequests, 1);
}

TEST_F(MainFormTest, StageLargerThanTheWorkAreaIsShrunkToFitKeepingItsAspect) {
    // 2000 x 1500 pixels on a 1024 x 768 work area whose height runs out first.
    window.workArea = {0, 0, 1024, 768};

    StartShown(PlayerFile(MinimalMovie({0, 40000, 0, 30000}, Compression::None)));

    const ClientSize client = window.ClientArea();
    // Of the 729 rows the bar takes 35, which leaves 694 for the movie. At the stage's ratio of 4
    // to 3 that gives 694 * 2000 / 1500 = 925.3, cut to 925.
    EXPECT_EQ(client, (ClientSize{925, 729}));
    EXPECT_LE(window.bounds.width, window.workArea.width);
    EXPECT_LE(window.bounds.height, window.workArea.height);
    // The bar is taken off before comparing, since just the movie keeps the ratio. Whole pixels
    // cost a little: 925 / 694 is 1.3329 against 1.3333.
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

// One command from the movie, the state it arrives in and the one effect it may have. trapsEscape
// stands apart because holding back Escape does not show in Seen; the test finds it out by
// pressing the key afterwards.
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

    // What the command should change of what was seen before it.
    Seen Expected(Seen before) const {
        // The parameter is a copy, so it can be changed and returned without touching the caller's
        // value.
        Seen& expected = before;
        switch (GetParam().effect) {
            case Effect::None:
                break;
            case Effect::EntersFullScreen:
                expected.fullScreen = true;
                expected.bounds = {0, 0, 1040, 1920};
                // Just the height changes; the top of the button group stays as it was, and
                // comparing the whole layout checks that too.
                expected.bar.height = 0;
                expected.movieHasTheKeys = true;
                break;
            case Effect::LeavesFullScreen:
                expected.fullScreen = false;
                expected.bounds = UserPlacement;
                expected.bar = {35, 3};
                expected.movieHasTheKeys = true;
                break;
            case Effect::RequestsClose:
                ++expected.closeRequests;
                break;
            case Effect::NoScale:
                expected.scaleMode = ScaleMode::NoScale;
                break;
            case Effect::ShowAll:
                expected.scaleMode = ScaleMode::ShowAll;
                break;
            case Effect::TrimsMenu:
                expected.fullMenu = false;
                break;
            case Effect::FullMenu:
                expected.fullMenu = true;
                break;
            case Effect::RefusesExec:
                // The arguments are recorded as the movie gave them, with no change of case or
                // splitting.
                expected.refusedPrograms.push_back(GetParam().args);
                break;
        }
        return expected;
    }
};

TEST_P(MainFormMovieCommandTest, ActsAsTheProjectorDoesAndLeavesAllElseAsItWas) {
    const CommandCase& row = GetParam();
    StartShown(PlayerFile(movie));
    window.bounds = UserPlacement;
    if (row.before == Before::FullScreen) form.btnFullsizeClick();
    if (row.before == Before::Stopped) form.btnStopClick();
    const Seen before = Now();

    form.MovieCommand(row.command, row.args);

    Seen after = Now();
    if (row.effect == Effect::EntersFullScreen || row.effect == Effect::LeavesFullScreen) {
        // How many repaints a change of size causes is left open, so the count is checked to have
        // grown and then set back for the exact comparison. For all other commands it must stay
        // the same.
        EXPECT_GT(after.movieRepaints, before.movieRepaints)
            << "the movie is drawn at its new size";
        after.movieRepaints = before.movieRepaints;
    }
    EXPECT_EQ(after, Expected(before));
    // Starting in full screen, just LeavesFullScreen ends it; starting elsewhere, just
    // EntersFullScreen begins it. So FullScreenTrueWhileStopped, with the effect None, gives
    // false.
    const bool fullScreenAfter = row.before == Before::FullScreen
                                     ? row.effect != Effect::LeavesFullScreen
                                     : row.effect == Effect::EntersFullScreen;
    EXPECT_EQ(form.IsFullScreen(), fullScreenAfter);
    if (!fullScreenAfter) {
        // Applies both to a window that was never full screen and to one that has just come back
        // from it.
        EXPECT_EQ(window.bounds, UserPlacement);
    }
    // No command starts or stops the movie. Even quit merely asks the window to close, and the
    // movie is still playing at this point.
    if (row.before == Before::Stopped) {
        ExpectStopped();
    } else {
        ExpectPlaying();
    }

    // Whatever the command, Escape in full screen leaves it unless the movie keeps the key.
    if (!form.IsFullScreen()) form.btnFullsizeClick();
    bool handled = false;
    form.MyOnMessage({MessageKind::KeyDown, VirtualKeyEscape}, handled);
    // Done last, since the key changes the mode that the checks above rely on.
    EXPECT_EQ(form.IsFullScreen(), row.trapsEscape);
    EXPECT_FALSE(handled);
}

// Command names and switch values ignore case but must otherwise match exactly: "quit " and "
// true" have no effect. A switch takes true or 1 and false or 0; any other answer, even an empty
// one, leaves the setting alone. exec is noted as refused, while an unknown name such as launch
// leaves no trace.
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

    // Given while still in a window, so the setting must carry over into full screen.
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
    // The setting has also outlived leaving and entering full screen again: Escape still does
    // nothing here.
    form.MovieCommand("trapallkeys", "");
    deliver({MessageKind::KeyDown, VirtualKeyEscape});
    EXPECT_TRUE(form.IsFullScreen());
    form.MovieCommand("trapallkeys", "FALSE");
    // The key-up alone is enough to leave, with no key-down before it since Escape was given back.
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

    // Set after the scale command has gone through, so just the menu change fails.
    control.settingFailure = "The menu could not be changed.";
    events.movieCommand("showmenu", "false");
    EXPECT_THAT(window.errors, ElementsAre("The menu could not be changed."));
    // A failed setting costs one message and nothing more: full screen, set by the earlier
    // command, and the running movie both stay.
    EXPECT_TRUE(form.IsFullScreen());
    ExpectPlaying();
}

}  // namespace
}  // namespace vorlenta::test
