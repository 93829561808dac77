#include "flash/ruffle/ruffle_page.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flash/playback_control.hpp"

namespace vorlenta {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class RufflePageTest : public testing::Test {
protected:
    std::vector<std::string> scripts;
    RufflePage page{[this](const std::string& script) { scripts.push_back(script); }};
};

TEST_F(RufflePageTest, WhatIsAskedBeforeThePageIsReadyRunsInOrderOnceItIs) {
    page.SetMovie("/tmp/Nabrix_Holiday.swf");
    page.SetVisible(false);
    page.Focus();
    EXPECT_THAT(scripts, IsEmpty());
    EXPECT_FALSE(page.IsReady());

    page.Receive("ready");

    EXPECT_TRUE(page.IsReady());
    EXPECT_THAT(scripts, ElementsAre("vorlenta.load(\"movie.swf?load=1\")", "vorlenta.show(false)",
                                     "vorlenta.focus()"));
    scripts.clear();
    page.Stop();
    EXPECT_THAT(scripts, ElementsAre("vorlenta.stop()"));
}

TEST_F(RufflePageTest, OnlyTheFirstReadyCountsAndOtherMessagesAreIgnored) {
    page.Receive("loaded");
    page.Receive("");
    page.Stop();
    EXPECT_FALSE(page.IsReady());

    page.Receive("ready");
    page.Receive("ready");

    EXPECT_THAT(scripts, ElementsAre("vorlenta.stop()"));
}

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

    page.Receive("dblclick");
    page.Receive("ready");
    page.Receive("keydown Escape");
    page.Receive("keyup Escape");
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

}  // namespace
}  // namespace vorlenta
