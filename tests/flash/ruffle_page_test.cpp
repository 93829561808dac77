/*
 * Drives RufflePage from both ends: calls such as SetMovie go in, the scripts it wants run come
 * out through a callback, and Receive plays the part of the web page's messages. Scripts wait in
 * order until the message "ready" arrives and run at once after that. PageGone takes the page back
 * to waiting, and the next "ready" first replays the settings that last, then runs what was asked
 * in the meantime. Shortcuts, movie commands, startup steps and failures go to listeners and run
 * no script.
 */
#include "flash/ruffle/ruffle_page.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "flash/playback_control.hpp"

namespace vorlenta {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// GoogleTest builds a new fixture for each test, so every test starts with a page that is not
// ready and whose next load is number 1.
class RufflePageTest : public testing::Test {
protected:
    // Declared before the page, so it is built first and destroyed last, and the callback below
    // has a live vector to write to.
    std::vector<std::string> scripts;
    // No shortcut handler is given here; the tests that want one build their own page.
    RufflePage page{[this](const std::string& script) { scripts.push_back(script); }};
};

TEST_F(RufflePageTest, WhatIsAskedBeforeThePageIsReadyRunsInOrderOnceItIs) {
    page.SetMovie("/tmp/Nabrix_Holiday.swf");
    page.SetVisible(false);
    page.Focus();
    EXPECT_THAT(scripts, IsEmpty());
    EXPECT_FALSE(page.IsReady());

    // This message releases the three waiting scripts, in the order of the calls.
    page.Receive("ready");

    EXPECT_TRUE(page.IsReady());
    // The script names the movie by a numbered address and not by its path on disk.
    EXPECT_THAT(scripts, ElementsAre("vorlenta.load(\"movie.swf?load=1\")", "vorlenta.show(false)",
                                     "vorlenta.focus()"));
    // Cleared so that the next check sees only what Stop runs, now without waiting.
    scripts.clear();
    page.Stop();
    EXPECT_THAT(scripts, ElementsAre("vorlenta.stop()"));
}

TEST_F(RufflePageTest, OnlyTheFirstReadyCountsAndOtherMessagesAreIgnored) {
    page.Receive("loaded");
    page.Receive("");
    // Still queued after the two messages above, which shows that neither of them counted as
    // "ready".
    page.Stop();
    EXPECT_FALSE(page.IsReady());

    page.Receive("ready");
    // A queue that was not emptied by the first "ready" would run stop a second time here.
    page.Receive("ready");

    EXPECT_THAT(scripts, ElementsAre("vorlenta.stop()"));
}

// Only a load takes a number: the clear in between uses none, so the same file gets load=1 and
// then load=2.
TEST_F(RufflePageTest, EachLoadHasANewAddressAndTheEmptyMovieClearsThePage) {
    page.Receive("ready");

    page.SetMovie("/tmp/Nabrix_Holiday.swf");
    EXPECT_EQ(page.Movie(), "/tmp/Nabrix_Holiday.swf");
    page.SetMovie(EmptyMovie);
    EXPECT_TRUE(page.Movie().empty());
    page.SetMovie("/tmp/Nabrix_Holiday.swf");

    EXPECT_THAT(scripts, ElementsAre("vorlenta.load(\"movie.swf?load=1\")", "vorlenta.clear()",
                                     "vorlenta.load(\"movie.swf?load=2\")"));
    EXPECT_EQ(page.Movie(), "/tmp/Nabrix_Holiday.swf");
}

// The answer comes from the object's own state, which starts as visible and changes at once, even
// while the matching scripts still wait.
TEST_F(RufflePageTest, RemembersWhetherItShowsBeforeThePageIsReady) {
    EXPECT_TRUE(page.IsVisible());
    page.SetVisible(false);
    EXPECT_FALSE(page.IsVisible());
    page.SetVisible(true);
    EXPECT_TRUE(page.IsVisible());
}

TEST(RufflePageShortcutTest, ReportsTheShortcutsThePageForwardsReadyOrNot) {
    std::vector<std::string> scripts;
    std::vector<PageShortcut> heard;
    RufflePage page([&](const std::string& script) { scripts.push_back(script); },
                    [&](PageShortcut shortcut) { heard.push_back(shortcut); });

    // Sent before "ready" on purpose: shortcuts do not wait in the queue.
    page.Receive("dblclick");
    page.Receive("ready");
    page.Receive("keydown Escape");
    page.Receive("keyup Escape");
    // Neither another key nor a key name without its event word is reported, so six messages give
    // three shortcuts.
    page.Receive("keydown Enter");
    page.Receive("Escape");

    EXPECT_THAT(heard, ElementsAre(PageShortcut::LeftDoubleClick, PageShortcut::EscapeDown,
                                   PageShortcut::EscapeUp));
    EXPECT_TRUE(page.IsReady());
    EXPECT_THAT(scripts, IsEmpty());
}

TEST_F(RufflePageTest, AHostWithoutAShortcutHandlerLeavesThemAlone) {
    page.Receive("keydown Escape");
    page.Receive("dblclick");
    EXPECT_FALSE(page.IsReady());
    EXPECT_THAT(scripts, IsEmpty());
}

// The first pair of scripts comes from the queue and the second runs directly, and together they
// keep the order of the calls.
TEST_F(RufflePageTest, ScaleModeAndMenuWaitForThePageLikeEverythingElse) {
    page.SetScaleMode(ScaleMode::NoScale);
    page.SetMenu(false);
    EXPECT_THAT(scripts, IsEmpty());

    page.Receive("ready");
    page.SetScaleMode(ScaleMode::ShowAll);
    page.SetMenu(true);

    EXPECT_THAT(scripts, ElementsAre("vorlenta.scale(\"noScale\")", "vorlenta.menu(false)",
                                     "vorlenta.scale(\"showAll\")", "vorlenta.menu(true)"));
}

struct CommandMessage {
    const char* name;
    const char* message;
    // Command and arguments after decoding; nullopt means the listener must not be called at all.
    std::optional<std::pair<std::string, std::string>> heard;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name when a case fails.
void PrintTo(const CommandMessage& row, std::ostream* out) {
    *out << row.name;
}

// The base fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second testing::Test.
class RufflePageCommandTest : public RufflePageTest,
                              public testing::WithParamInterface<CommandMessage> {};

TEST_P(RufflePageCommandTest, HandsOnWhatThePageEncodedAndNothingElse) {
    std::vector<std::pair<std::string, std::string>> heard;
    page.OnMovieCommand([&](const std::string& command, const std::string& args) {
        heard.emplace_back(command, args);
    });
    page.Receive("ready");

    page.Receive(GetParam().message);

    if (GetParam().heard) {
        // ElementsAre with one element also fails if the command is handed on twice.
        EXPECT_THAT(heard, ElementsAre(*GetParam().heard));
    } else {
        EXPECT_THAT(heard, IsEmpty());
    }
    EXPECT_THAT(scripts, IsEmpty());
}

// A message is the word, a space, the encoded command, a space and the encoded arguments. The
// second space is needed even when the arguments are empty: "fscommand quit " gives quit with "",
// while the same text without the last space is dropped. A malformed escape or a bare space in the
// arguments drops the whole message.
INSTANTIATE_TEST_SUITE_P(
    Messages, RufflePageCommandTest,
    testing::Values(
        CommandMessage{"Quit", "fscommand quit ", std::pair{"quit", ""}},
        CommandMessage{"FullScreen", "fscommand fullscreen true", std::pair{"fullscreen", "true"}},
        // encodeURIComponent's UTF-8: a space, a euro sign and a percent sign.
        CommandMessage{"EscapedUtf8", "fscommand exec C%3A%5CA%20b%E2%82%AC%25",
                       std::pair{"exec", "C:\\A b\xE2\x82\xAC%"}},
        CommandMessage{"EscapedCommand", "fscommand a%20b%0Ac x", std::pair{"a b\nc", "x"}},
        CommandMessage{"LowerCaseHex", "fscommand %c3%a9 ", std::pair{"\xC3\xA9", ""}},
        CommandMessage{"NoArgumentPart", "fscommand quit", std::nullopt},
        CommandMessage{"BareSpaceInTheArguments", "fscommand exec a b", std::nullopt},
        CommandMessage{"CutEscape", "fscommand quit %2", std::nullopt},
        CommandMessage{"BadEscape", "fscommand %zz ", std::nullopt},
        CommandMessage{"OtherCase", "FSCommand quit ", std::nullopt},
        CommandMessage{"NoSpaceAfterTheWord", "fscommandquit ", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RufflePageTest, ReportsTheStepsOfAStartWhichNeverMakeThePageReady) {
    std::vector<std::string> steps;
    // No listener is set yet, so this step is lost; it is not kept for a later listener.
    page.Receive("startup page");
    page.OnStartupStep([&steps](std::string_view step) { steps.emplace_back(step); });
    page.Receive("startup engine");
    page.Receive("startup frame");
    // Without a step after the word there is nothing to report.
    page.Receive("startup");
    // Stays queued to the end, which shows that no startup step was taken for "ready".
    page.SetMovie("/tmp/Nabrix_Holiday.swf");

    EXPECT_THAT(steps, ElementsAre("engine", "frame"));
    EXPECT_FALSE(page.IsReady());
    EXPECT_THAT(scripts, IsEmpty());
}

TEST_F(RufflePageTest, TellsOfAMovieRuffleGaveUpOnWithRufflesOwnWords) {
    std::vector<std::string> reasons;
    page.OnMovieFailed([&reasons](const std::string& reason) { reasons.push_back(reason); });
    page.Receive("failed Ruffle%20cannot%20parse%20the%20requested%20file.");
    page.Receive("failed ");
    page.Receive("failed %zz");
    page.Receive("failed");

    // Four messages give three reports. A failure whose reason is empty or cannot be decoded is
    // still reported, with an empty reason.
    EXPECT_THAT(reasons, ElementsAre("Ruffle cannot parse the requested file.", "", ""));
    EXPECT_EQ(UnplayableMovieMessage(reasons[0]),
              "the movie is damaged: the engine cannot play it (Ruffle cannot parse the requested "
              "file.)");
    // With no reason the message also leaves out the parentheses.
    EXPECT_EQ(UnplayableMovieMessage(""), "the movie is damaged: the engine cannot play it");
}

// The renderer has to reach the page before the load it is meant for. Once the page is ready, a
// change is sent at once and no new load follows from it.
TEST_F(RufflePageTest, TheRendererGoesToThePageBeforeTheFirstLoad) {
    page.SetRenderer(RuffleRenderer::Canvas);
    page.SetMovie("/tmp/Nabrix_Holiday.swf");
    page.Receive("ready");
    page.SetRenderer(RuffleRenderer::WgpuWebgl);

    EXPECT_THAT(scripts,
                ElementsAre("vorlenta.renderer(\"canvas\")", "vorlenta.load(\"movie.swf?load=1\")",
                            "vorlenta.renderer(\"wgpu-webgl\")"));
}

// Having no renderer is not sent as a value: no script runs, whether the call comes before or
// after "ready".
TEST_F(RufflePageTest, NoRendererLeavesTheChoiceToRuffleWithoutAWord) {
    page.SetRenderer(std::nullopt);
    page.Receive("ready");
    page.SetRenderer(std::nullopt);
    EXPECT_THAT(scripts, IsEmpty());
}

// What the player set before the page went, and what the new page is to be told once it is ready.
struct PageGoneCase {
    const char* name;
    // Runs on a page that is already ready, so its scripts have gone out before the page is lost.
    std::function<void(RufflePage&)> set;
    // The full list in order; an empty one means the new page is told nothing.
    std::vector<std::string> replayed;
};
void PrintTo(const PageGoneCase& row, std::ostream* out) {
    *out << row.name;
}

class RufflePageGoneTest : public RufflePageTest,
                           public testing::WithParamInterface<PageGoneCase> {};

TEST_P(RufflePageGoneTest, TheNewPageGetsWhatThePlayerSetOnceItIsReady) {
    page.Receive("ready");
    GetParam().set(page);
    // Drops what the settings themselves ran, so that only the replay is left to compare.
    scripts.clear();

    page.PageGone();

    EXPECT_FALSE(page.IsReady());
    EXPECT_THAT(scripts, IsEmpty());
    page.Receive("ready");
    EXPECT_TRUE(page.IsReady());
    EXPECT_EQ(scripts, GetParam().replayed);
}

// The replay is made from the state that holds when the page goes, not from a record of the calls.
// It sends only what differs from a new page's defaults, and the movie comes after the renderer,
// scale mode and menu. The first load took number 1, so the replayed one is load=2.
INSTANTIATE_TEST_SUITE_P(
    Settings, RufflePageGoneTest,
    testing::Values(PageGoneCase{"Nothing", [](RufflePage&) {}, {}},
                    PageGoneCase{"PlayingMovie",
                                 [](RufflePage& p) { p.SetMovie("/tmp/Nabrix_Holiday.swf"); },
                                 {"vorlenta.load(\"movie.swf?load=2\")"}},
                    PageGoneCase{
                        "ChosenRenderer",
                        [](RufflePage& p) {
                            p.SetRenderer(RuffleRenderer::Canvas);
                            p.SetMovie("/tmp/Nabrix_Holiday.swf");
                        },
                        {"vorlenta.renderer(\"canvas\")", "vorlenta.load(\"movie.swf?load=2\")"}},
                    PageGoneCase{"EverythingTheMovieAskedFor",
                                 [](RufflePage& p) {
                                     // Set first here but replayed last, so the new page knows the
                                     // scale mode and menu before it loads.
                                     p.SetMovie("/tmp/Nabrix_Holiday.swf");
                                     p.SetScaleMode(ScaleMode::NoScale);
                                     p.SetMenu(false);
                                     // Focus is a single request and not a setting, so it is
                                     // missing from the replay.
                                     p.Focus();
                                 },
                                 {"vorlenta.scale(\"noScale\")", "vorlenta.menu(false)",
                                  "vorlenta.load(\"movie.swf?load=2\")"}},
                    // Stop empties and hides the page; Play shows it again with the movie.
                    PageGoneCase{"Stopped",
                                 [](RufflePage& p) {
                                     p.SetMovie("/tmp/Nabrix_Holiday.swf");
                                     p.Stop();
                                     // With the movie emptied there is no load to replay, and
                                     // neither stop nor clear is repeated; only the hidden state
                                     // is left.
                                     p.SetMovie(EmptyMovie);
                                     p.SetVisible(false);
                                 },
                                 {"vorlenta.show(false)"}},
                    PageGoneCase{"SettingsTakenBack",
                                 [](RufflePage& p) {
                                     p.SetScaleMode(ScaleMode::NoScale);
                                     p.SetMenu(false);
                                     p.SetVisible(false);
                                     // From here each setting goes back to its default, so nothing
                                     // remains to tell the new page.
                                     p.SetScaleMode(ScaleMode::ShowAll);
                                     p.SetMenu(true);
                                     p.SetVisible(true);
                                 },
                                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RufflePageTest, APageThatGoesBeforeItIsReadyLeavesOnlyWhatThePlayerSetForTheNextOne) {
    page.SetMovie("/tmp/Nabrix_Holiday.swf");
    page.Focus();
    page.SetVisible(false);
    page.SetVisible(true);

    // Throws away the waiting scripts: load=1, focus and both show calls never run. The movie is
    // then asked for anew as load=2, and the page is visible again, which needs no script.
    page.PageGone();
    page.Receive("ready");

    EXPECT_THAT(scripts, ElementsAre("vorlenta.load(\"movie.swf?load=2\")"));
}

// The replay is settled when PageGone is called. Emptying the movie afterwards does not take
// load=2 back; it adds a clear that runs after it, so the new page still ends up empty and hidden.
TEST_F(RufflePageTest, WhatIsAskedWhileThePageIsGoneWaitsForTheNewOneAfterTheReplay) {
    page.Receive("ready");
    page.SetMovie("/tmp/Nabrix_Holiday.swf");
    scripts.clear();

    page.PageGone();
    page.Stop();
    page.SetMovie(EmptyMovie);
    page.SetVisible(false);
    EXPECT_THAT(scripts, IsEmpty());
    page.Receive("ready");

    EXPECT_THAT(scripts, ElementsAre("vorlenta.load(\"movie.swf?load=2\")", "vorlenta.stop()",
                                     "vorlenta.clear()", "vorlenta.show(false)"));
}

// Receive must cope with a command when OnMovieCommand was never called.
TEST_F(RufflePageTest, ACommandWithoutAListenerIsDropped) {
    page.Receive("ready");
    page.Receive("fscommand quit ");
    EXPECT_THAT(scripts, IsEmpty());
}

}  // namespace
}  // namespace vorlenta
