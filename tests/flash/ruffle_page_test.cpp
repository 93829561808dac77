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

}  // namespace
}  // namespace vorlenta
