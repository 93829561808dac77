#include "app/control_bar_layout.hpp"

#include <gtest/gtest.h>

namespace vorlenta {
namespace {

struct GroupCase {
    int barWidth;
    int groupLeft;
};

// The button group keeps its centre where the design puts it, whatever the bar's width.
TEST(ControlBarLayoutTest, TheButtonGroupKeepsItsCentreInTheBar) {
    for (const GroupCase c :
         {GroupCase{640, 235}, {800, 315}, {700, 265}, {300, 66}, {1920, 873}}) {
        EXPECT_EQ(ControlBarLayout::GroupLeft(c.barWidth), c.groupLeft) << c.barWidth;
    }
}

TEST(ControlBarLayoutTest, TheBarNeverGetsNarrowerThanItsMinimum) {
    EXPECT_EQ(ControlBarLayout::BarWidth(120), 300);
    EXPECT_EQ(ControlBarLayout::BarWidth(300), 300);
    EXPECT_EQ(ControlBarLayout::BarWidth(801), 801);
}

}  // namespace
}  // namespace vorlenta
