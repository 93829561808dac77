/*
 * Feeds a RuffleControl the text messages that a page sends, through Receive, and records at a
 * fake engine which scripts the control runs. Calls made before the page's "ready" wait for it.
 * RestartPage ends the ready state, and the next "ready" first replays the settings that stood at
 * the restart and then runs what was asked since. Messages about shortcuts, commands, links,
 * failures and startup steps go to listeners instead. Further tests attach and detach engines and
 * weigh the user's renderer variable against the host's choice.
 */
#include "flash/ruffle/ruffle_control.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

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

// The page's transport, as a host gives it.
class FakeEngine final : public PageEngine {
public:
    void RunScript(const std::string& script) override { scripts.push_back(script); }
    // Only counts. No page comes up by itself, so a test sends the new page's "ready" when it
    // wants one.
    void RestartPage() override { ++restarts; }
    void FocusView() override { ++focused; }

    std::vector<std::string> scripts;
    int restarts = 0;
    int focused = 0;
};

// The control with no renderer of the host's or the user's, on an engine whose page is not ready.
class RuffleControlTest : public testing::Test {
protected:
    RuffleControlTest() { control.Attach(engine); }

    // Declared before control and so destroyed after it: the control never outlives the engine it
    // is attached to.
    FakeEngine engine;
    // A reference, so scripts.clear() empties the engine's own list and later checks see only what
    // ran since.
    std::vector<std::string>& scripts = engine.scripts;
    RuffleControl control{std::nullopt};
};

TEST_F(RuffleControlTest, WhatIsAskedBeforeThePageIsReadyRunsInOrderOnceItIs) {
    control.SetMovie("/tmp/Nabrix_Holiday.swf");
    control.SetVisible(false);
    control.Focus();
    EXPECT_THAT(scripts, IsEmpty());
    EXPECT_FALSE(control.IsReady());

    control.Receive("ready");

    EXPECT_TRUE(control.IsReady());
    // The path on disk does not reach the page. It gets an address below content/ with the entry
    // name, here the default movie.swf, and the number of the load.
    EXPECT_THAT(scripts, ElementsAre("vorlenta.load(\"content/movie.swf?load=1\")",
                                     "vorlenta.show(false)", "vorlenta.focus()"));
    scripts.clear();
    // Once the page is ready, a call runs its script at once.
    control.Stop();
    EXPECT_THAT(scripts, ElementsAre("vorlenta.stop()"));
}

// The movie at its place in its content, with its maker's settings, on this page and on every
// page opened afresh.
TEST_F(RuffleControlTest, LoadsTheMovieAtItsPlaceInItsContentWithItsMakersSettings) {
    PlayerSettings settings;
    settings.parameters = {{"level", "2"}};
    settings.player = {{"quality", "low"}};
    control.SetMovieContent(MovieContent("levels/main game.swf", nullptr), settings);
    control.SetMovie("/tmp/Nabrix_Holiday.swf");
    control.Receive("ready");
    // Both kinds of setting share one object: the parameters are nested under their own key, and
    // the player's settings stand beside that key. The options come before the load, so they are
    // there when the movie starts.
    const std::string options = R"(vorlenta.options({"parameters":{"level":"2"},"quality":"low"}))";
    const std::string load = R"(vorlenta.load("content/levels/main%20game.swf?load=1"))";
    EXPECT_THAT(scripts, ElementsAre(options, load));

    scripts.clear();
    // The content and settings are given only once; the control has to keep them and send them
    // again to the new page.
    control.RestartPage();
    control.Receive("ready");
    EXPECT_THAT(scripts,
                ElementsAre(options, R"(vorlenta.load("content/levels/main%20game.swf?load=2"))"));
}

TEST_F(RuffleControlTest, OnlyTheFirstReadyCountsAndOtherMessagesAreIgnored) {
    control.Receive("loaded");
    control.Receive("");
    control.Stop();
    EXPECT_FALSE(control.IsReady());

    control.Receive("ready");
    // Without a restart in between, a second "ready" must not run the waiting calls again, or the
    // stop would show up twice.
    control.Receive("ready");

    EXPECT_THAT(scripts, ElementsAre("vorlenta.stop()"));
}

TEST_F(RuffleControlTest, EachLoadHasANewAddressAndTheEmptyMovieClearsThePage) {
    control.Receive("ready");

    control.SetMovie("/tmp/Nabrix_Holiday.swf");
    EXPECT_EQ(control.Movie(), "/tmp/Nabrix_Holiday.swf");
    // Clearing takes no load number: the next load is 2, so the same movie still gets an address
    // that was not used before.
    control.SetMovie(EmptyMovie);
    EXPECT_TRUE(control.Movie().empty());
    control.SetMovie("/tmp/Nabrix_Holiday.swf");

    EXPECT_THAT(scripts,
                ElementsAre("vorlenta.load(\"content/movie.swf?load=1\")", "vorlenta.clear()",
                            "vorlenta.load(\"content/movie.swf?load=2\")"));
    EXPECT_EQ(control.Movie(), "/tmp/Nabrix_Holiday.swf");
}

// No "ready" is sent here, so the answer has to come from the control's own record and not from
// the page.
TEST_F(RuffleControlTest, RemembersWhetherItShowsBeforeThePageIsReady) {
    EXPECT_TRUE(control.IsVisible());
    control.SetVisible(false);
    EXPECT_FALSE(control.IsVisible());
    control.SetVisible(true);
    EXPECT_TRUE(control.IsVisible());
}

TEST_F(RuffleControlTest, ReportsTheShortcutsThePageForwardsReadyOrNot) {
    std::vector<PageShortcut> heard;
    control.OnShortcut([&](PageShortcut shortcut) { heard.push_back(shortcut); });

    // Sent before "ready" and still reported: shortcuts do not wait for the page.
    control.Receive("dblclick");
    control.Receive("ready");
    control.Receive("keydown Escape");
    control.Receive("keyup Escape");
    // Neither this key nor the bare word below is a message the control knows, so they must reach
    // no one.
    control.Receive("keydown Enter");
    control.Receive("Escape");

    EXPECT_THAT(heard, ElementsAre(PageShortcut::LeftDoubleClick, PageShortcut::EscapeDown,
                                   PageShortcut::EscapeUp));
    EXPECT_TRUE(control.IsReady());
    EXPECT_THAT(scripts, IsEmpty());
}

TEST_F(RuffleControlTest, AHostWithoutAShortcutHandlerLeavesThemAlone) {
    // With no handler set, the messages are dropped without an error, and they neither count as a
    // "ready" nor cause a script.
    control.Receive("keydown Escape");
    control.Receive("dblclick");
    EXPECT_FALSE(control.IsReady());
    EXPECT_THAT(scripts, IsEmpty());
}

TEST_F(RuffleControlTest, ScaleModeAndMenuWaitForThePageLikeEverythingElse) {
    control.SetScaleMode(ScaleMode::NoScale);
    control.SetMenu(false);
    EXPECT_THAT(scripts, IsEmpty());

    control.Receive("ready");
    // ShowAll and a menu that shows are left out of a replay, as the SettingsTakenBack case has
    // it, but a page that was told otherwise must still hear of the change back.
    control.SetScaleMode(ScaleMode::ShowAll);
    control.SetMenu(true);

    EXPECT_THAT(scripts, ElementsAre("vorlenta.scale(\"noScale\")", "vorlenta.menu(false)",
                                     "vorlenta.scale(\"showAll\")", "vorlenta.menu(true)"));
}

struct CommandMessage {
    const char* name;
    const char* message;
    // The command and arguments after decoding, or nullopt where the message must be dropped
    // whole.
    std::optional<std::pair<std::string, std::string>> heard;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it, a failing row would be printed as raw bytes.
void PrintTo(const CommandMessage& row, std::ostream* out) {
    *out << row.name;
}

class RuffleControlCommandTest : public RuffleControlTest,
                                 public testing::WithParamInterface<CommandMessage> {};

TEST_P(RuffleControlCommandTest, HandsOnWhatThePageEncodedAndNothingElse) {
    std::vector<std::pair<std::string, std::string>> heard;
    control.OnMovieCommand([&](const std::string& command, const std::string& args) {
        heard.emplace_back(command, args);
    });
    control.Receive("ready");

    control.Receive(GetParam().message);

    if (GetParam().heard) {
        EXPECT_THAT(heard, ElementsAre(*GetParam().heard));
    } else {
        EXPECT_THAT(heard, IsEmpty());
    }
    // A command goes to the listener alone and is never answered with a script.
    EXPECT_THAT(scripts, IsEmpty());
}

// The message is split at its bare spaces before anything is decoded, so "a%20b%0Ac x" gives the
// command "a b\nc" and the argument "x". A command without arguments still ends in a space: "quit
// " is heard with an empty argument and "quit" is dropped. One space too many, or an escape that
// is cut or not hexadecimal, drops the whole message. The row names become test names, so they
// must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Messages, RuffleControlCommandTest,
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

TEST_F(RuffleControlTest, ReportsTheStepsOfAStartWhichNeverMakeThePageReady) {
    std::vector<std::string> steps;
    // Comes before there is a listener and is lost: steps are not kept for one that is set later.
    control.Receive("startup page");
    control.OnStartupStep([&steps](std::string_view step) { steps.emplace_back(step); });
    control.Receive("startup engine");
    control.Receive("startup frame");
    control.Receive("startup");
    // Had a step been taken for "ready", this load would show up in scripts.
    control.SetMovie("/tmp/Nabrix_Holiday.swf");

    EXPECT_THAT(steps, ElementsAre("engine", "frame"));
    EXPECT_FALSE(control.IsReady());
    EXPECT_THAT(scripts, IsEmpty());
}

// The address comes whole, control characters and all, for the controller to judge; a broken
// escape brings none.
TEST_F(RuffleControlTest, HandsOnTheLinksThePageReports) {
    std::vector<std::string> addresses;
    control.OnLinkRequested([&](const std::string& address) { addresses.push_back(address); });
    control.Receive("link https%3A%2F%2Fexample.org%2F");
    control.Receive("link mailto%3Aa%40example.org%0Ab");
    // Three messages that must bring no address: an escape that is not hexadecimal, a bare space
    // inside the address, and no address part at all.
    control.Receive("link https://example.org/%zz");
    control.Receive("link https://example.org/ x");
    control.Receive("link");

    EXPECT_THAT(addresses, ElementsAre("https://example.org/", "mailto:a@example.org\nb"));
    EXPECT_THAT(scripts, IsEmpty());
}

TEST_F(RuffleControlTest, TellsOfAMovieRuffleGaveUpOnWithRufflesOwnWords) {
    std::vector<std::string> reasons;
    control.OnMovieFailed([&reasons](const std::string& reason) { reasons.push_back(reason); });
    control.Receive("failed Ruffle%20cannot%20parse%20the%20requested%20file.");
    // Among these three are two that still report a failure, each with an empty reason, so a
    // listener must be ready for one.
    control.Receive("failed ");
    control.Receive("failed %zz");
    control.Receive("failed");

    EXPECT_THAT(reasons, ElementsAre("Ruffle cannot parse the requested file.", "", ""));
    // The reason goes in brackets with its own full stop; an empty reason leaves the brackets out.
    EXPECT_EQ(UnplayableMovieMessage(reasons[0]),
              "the movie is damaged: the engine cannot play it (Ruffle cannot parse the requested "
              "file.)");
    EXPECT_EQ(UnplayableMovieMessage(""), "the movie is damaged: the engine cannot play it");
}

// What the player set before the page went, and what the new page is to be told once it is ready.
struct RestartCase {
    const char* name;
    // Runs on a page that is ready, so its scripts go out at once and take load number 1 where
    // there is a movie.
    std::function<void(RuffleControl&)> set;
    std::vector<std::string> replayed;
};
void PrintTo(const RestartCase& row, std::ostream* out) {
    *out << row.name;
}

class RuffleControlRestartTest : public RuffleControlTest,
                                 public testing::WithParamInterface<RestartCase> {};

TEST_P(RuffleControlRestartTest, TheNewPageGetsWhatThePlayerSetOnceItIsReady) {
    control.Receive("ready");
    GetParam().set(control);
    // Drops what the first page was told, which leaves only the new page's scripts to compare.
    scripts.clear();

    control.RestartPage();

    EXPECT_EQ(engine.restarts, 1);
    EXPECT_FALSE(control.IsReady());
    // The restart itself runs nothing; the replay waits for the new page's "ready".
    EXPECT_THAT(scripts, IsEmpty());
    control.Receive("ready");
    EXPECT_TRUE(control.IsReady());
    EXPECT_EQ(scripts, GetParam().replayed);
}

// The replay is made from the settings as they stand, not from the list of past calls. A value
// that is back at its start is left out, so SettingsTakenBack replays nothing. A movie gets a
// fresh number, 2 here, because the first page used 1.
INSTANTIATE_TEST_SUITE_P(
    Settings, RuffleControlRestartTest,
    testing::Values(RestartCase{"Nothing", [](RuffleControl&) {}, {}},
                    RestartCase{"PlayingMovie",
                                [](RuffleControl& p) { p.SetMovie("/tmp/Nabrix_Holiday.swf"); },
                                {"vorlenta.load(\"content/movie.swf?load=2\")"}},
                    RestartCase{"EverythingTheMovieAskedFor",
                                [](RuffleControl& p) {
                                    // The movie is set first here but replayed last, so the scale
                                    // mode and the menu are in place before it loads.
                                    p.SetMovie("/tmp/Nabrix_Holiday.swf");
                                    p.SetScaleMode(ScaleMode::NoScale);
                                    p.SetMenu(false);
                                    // Focus is a single act and not a setting, so the replay has
                                    // nothing for it.
                                    p.Focus();
                                },
                                {"vorlenta.scale(\"noScale\")", "vorlenta.menu(false)",
                                 "vorlenta.load(\"content/movie.swf?load=2\")"}},
                    // Stop empties and hides the page; Play shows it again with the movie.
                    RestartCase{"Stopped",
                                [](RuffleControl& p) {
                                    p.SetMovie("/tmp/Nabrix_Holiday.swf");
                                    p.Stop();
                                    // With the movie taken away there is no load to replay, and
                                    // neither the stop nor the clear is repeated. Only the hiding
                                    // is left to tell.
                                    p.SetMovie(EmptyMovie);
                                    p.SetVisible(false);
                                },
                                {"vorlenta.show(false)"}},
                    RestartCase{"SettingsTakenBack",
                                [](RuffleControl& p) {
                                    p.SetScaleMode(ScaleMode::NoScale);
                                    p.SetMenu(false);
                                    p.SetVisible(false);
                                    p.SetScaleMode(ScaleMode::ShowAll);
                                    p.SetMenu(true);
                                    p.SetVisible(true);
                                },
                                {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RuffleControlTest, APageThatGoesBeforeItIsReadyLeavesOnlyWhatThePlayerSetForTheNextOne) {
    control.SetMovie("/tmp/Nabrix_Holiday.swf");
    control.Focus();
    control.SetVisible(false);
    control.SetVisible(true);

    // Throws away the calls that waited for the first page; kept, they would also run the first
    // load, the focus and both show scripts. That load took number 1 although no page ever saw it,
    // so the replay uses 2.
    control.RestartPage();
    control.Receive("ready");

    EXPECT_THAT(scripts, ElementsAre("vorlenta.load(\"content/movie.swf?load=2\")"));
}

TEST_F(RuffleControlTest, WhatIsAskedWhileThePageIsGoneWaitsForTheNewOneAfterTheReplay) {
    control.Receive("ready");
    control.SetMovie("/tmp/Nabrix_Holiday.swf");
    scripts.clear();

    control.RestartPage();
    control.Stop();
    control.SetMovie(EmptyMovie);
    control.SetVisible(false);
    EXPECT_THAT(scripts, IsEmpty());
    control.Receive("ready");

    // What is replayed was settled at RestartPage, when the movie still stood. The later calls do
    // not take the load back; they follow it in the order they were made, and so the new page ends
    // up empty and hidden.
    EXPECT_THAT(scripts,
                ElementsAre("vorlenta.load(\"content/movie.swf?load=2\")", "vorlenta.stop()",
                            "vorlenta.clear()", "vorlenta.show(false)"));
}

TEST_F(RuffleControlTest, ACommandWithoutAListenerIsDropped) {
    control.Receive("ready");
    control.Receive("fscommand quit ");
    EXPECT_THAT(scripts, IsEmpty());
}

TEST(RuffleControlEngineTest, WhatIsAskedBeforeAnEngineIsThereWaitsForItsPage) {
    RuffleControl control{std::nullopt};
    control.SetScaleMode(ScaleMode::NoScale);
    control.SetMovie("/tmp/Nabrix_Holiday.swf");
    control.Focus();
    // No engine is attached, so this "ready" does not count. Attaching one later does not make up
    // for it either: the page has to send its own.
    control.Receive("ready");
    EXPECT_FALSE(control.IsReady());

    FakeEngine engine;
    control.Attach(engine);
    EXPECT_THAT(engine.scripts, IsEmpty());
    control.Receive("ready");

    EXPECT_THAT(engine.scripts,
                ElementsAre("vorlenta.scale(\"noScale\")",
                            "vorlenta.load(\"content/movie.swf?load=1\")", "vorlenta.focus()"));
    // The focus asked for before there was an engine reached the page as a script only. Asked
    // again on a ready page, it also calls the engine's FocusView.
    EXPECT_EQ(engine.focused, 0);
    control.Focus();
    EXPECT_EQ(engine.focused, 1);
}

TEST(RuffleControlEngineTest, AnEngineThatWentHearsNothingMore) {
    RuffleControl control{std::nullopt};
    FakeEngine engine;
    control.Attach(engine);
    control.Receive("ready");
    // From here on the control must leave the engine alone, even when a late "ready" arrives.
    // Calls that would have run scripts, restarted the page or moved the focus have no effect on
    // it.
    control.Detach();

    control.SetMovie("/tmp/Nabrix_Holiday.swf");
    control.Focus();
    control.RestartPage();
    control.Receive("ready");

    EXPECT_THAT(engine.scripts, IsEmpty());
    EXPECT_EQ(engine.restarts, 0);
    EXPECT_EQ(engine.focused, 0);
}

TEST_F(RuffleControlTest, TellsWhenAMovieIsAskedForAndWhenItIsCalledOff) {
    std::vector<bool> asked;
    control.OnMovieAsked([&asked](bool loading) { asked.push_back(loading); });
    // No "ready" is sent in this test, so the listener hears of a movie when it is asked for and
    // not when its script runs.
    control.SetMovie("/tmp/Nabrix_Holiday.swf");
    control.RestartPage();
    control.Stop();
    control.SetMovie(EmptyMovie);
    // Four calls give three reports: loading the same movie again on a new page is not a new
    // request and adds no second true. Stop and the empty movie each report false, so a listener
    // can hear it twice in a row.
    EXPECT_THAT(asked, ElementsAre(true, false, false));
}

// The user's renderer variable against the host's own choice: what the page is told before the
// first movie, and whether the user is to be told of a bad name.
struct RendererCase {
    const char* name;
    // A null pointer leaves the variable unset, while "" sets it to nothing; the outcome is the
    // same for both.
    const char* value;
    std::optional<RuffleRenderer> shipped;
    std::vector<std::string> told;
    bool complains;
};
void PrintTo(const RendererCase& row, std::ostream* out) {
    *out << row.name;
}

class RuffleControlRendererTest : public testing::TestWithParam<RendererCase> {
protected:
    void SetUp() override {
        // Copied into a string because the pointer from getenv may not survive the setenv or
        // unsetenv that follows.
        if (const char* value = std::getenv(RendererVariable)) saved_ = value;
        if (GetParam().value != nullptr) {
            setenv(RendererVariable, GetParam().value, 1);
        } else {
            unsetenv(RendererVariable);
        }
    }
    // The environment belongs to the whole process, so the value from before is put back, or the
    // variable is removed again if there was none. Otherwise this row would leak into later tests.
    void TearDown() override {
        if (saved_) {
            setenv(RendererVariable, saved_->c_str(), 1);
        } else {
            unsetenv(RendererVariable);
        }
    }

private:
    std::optional<std::string> saved_;
};

TEST_P(RuffleControlRendererTest, TheChosenRendererGoesToEveryPageBeforeItsMovie) {
    // Built here and not as a fixture member, because SetUp must have changed the variable before
    // the control exists.
    RuffleControl control{GetParam().shipped};
    FakeEngine engine;
    control.Attach(engine);
    control.SetMovie("/tmp/Nabrix_Holiday.swf");
    control.Receive("ready");

    std::vector<std::string> expected = GetParam().told;
    expected.push_back("vorlenta.load(\"content/movie.swf?load=1\")");
    EXPECT_EQ(engine.scripts, expected);
    EXPECT_EQ(control.RendererComplaint().has_value(), GetParam().complains);

    engine.scripts.clear();
    control.RestartPage();
    control.Receive("ready");
    // The new page gets the same renderer script first, and only the number of the load differs.
    expected.back() = "vorlenta.load(\"content/movie.swf?load=2\")";
    EXPECT_EQ(engine.scripts, expected);
}

// A name the control does not know falls back to the host's choice, or to no renderer script at
// all where the host has none, and leaves a complaint either way. Case counts: "WebGL" is a bad
// name although "webgl" is a good one.
INSTANTIATE_TEST_SUITE_P(
    Values, RuffleControlRendererTest,
    testing::Values(
        RendererCase{"UnsetLeavesItToTheHost",
                     nullptr,
                     RuffleRenderer::Webgl,
                     {"vorlenta.renderer(\"webgl\")"},
                     false},
        RendererCase{"UnsetLeavesItToRuffle", nullptr, std::nullopt, {}, false},
        RendererCase{
            "EmptyIsUnset", "", RuffleRenderer::Webgl, {"vorlenta.renderer(\"webgl\")"}, false},
        RendererCase{"TheUsersChoiceWins",
                     "canvas",
                     RuffleRenderer::Webgl,
                     {"vorlenta.renderer(\"canvas\")"},
                     false},
        RendererCase{"AChoiceWhereRufflePicks",
                     "wgpu-webgl",
                     std::nullopt,
                     {"vorlenta.renderer(\"wgpu-webgl\")"},
                     false},
        RendererCase{"ABadNameIsToldAndIgnored",
                     "gl",
                     RuffleRenderer::Webgl,
                     {"vorlenta.renderer(\"webgl\")"},
                     true},
        RendererCase{"ABadNameWhereRufflePicks", "WebGL", std::nullopt, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlenta
