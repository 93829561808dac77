/*
 * Runs ClampClientToWorkArea over a table of fitted client sizes and work areas, with one frame
 * for every case. The frame comes off the work area first, so 816 x 674 leaves exactly 800 x 635.
 */
#include "app/oversize_clamp.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vorlenta {
namespace {

struct ClampCase {
    const char* name;
    ClientSize fitted;
    ScreenRect workArea;
    ClientSize expected;
};
void PrintTo(const ClampCase& row, std::ostream* out) {
    *out << row.name;
}

// A sizeable frame: 16 pixels of border across, 39 of caption and border down.
constexpr WindowFrame Frame{16, 39};

class ClampClientToWorkAreaTest : public testing::TestWithParam<ClampCase> {};

TEST_P(ClampClientToWorkAreaTest, KeepsTheFitWhenItFitsAndTheAspectWhenItShrinks) {
    const ClampCase& row = GetParam();
    EXPECT_EQ(ClampClientToWorkArea(row.fitted, Frame, row.workArea), row.expected);
}

// Of each height, 35 pixels never scale; the rest keeps its aspect, rounded down. OnePixelTooTall
// leaves 673 - 39 = 634, so 600 becomes 599 and the width 800 * 599 / 600 = 798.67, cut to 798.
// WorkAreaBelowTheBar leaves 21, less than 35, so nothing remains to scale.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClampClientToWorkAreaTest,
    testing::Values(
        ClampCase{"Fits", {800, 635}, {0, 0, 1920, 1040}, {800, 635}},
        ClampCase{"FitsExactly", {800, 635}, {0, 0, 816, 674}, {800, 635}},
        ClampCase{"OnePixelTooWide", {800, 635}, {0, 0, 815, 674}, {799, 634}},
        ClampCase{"OnePixelTooTall", {800, 635}, {0, 0, 816, 673}, {798, 634}},
        ClampCase{"HeightRunsOutFirst", {2000, 1535}, {0, 0, 1024, 768}, {925, 729}},
        ClampCase{"WidthRunsOutFirst", {4000, 1035}, {0, 0, 1920, 1080}, {1904, 511}},
        ClampCase{"WorkAreaOffsetDoesNotMatter", {2000, 1535}, {1920, 24, 1024, 768}, {925, 729}},
        ClampCase{"EmptyStage", {0, 35}, {0, 0, 1920, 1040}, {0, 35}},
        ClampCase{"FlatStageTooWide", {3000, 35}, {0, 0, 1920, 1040}, {1904, 35}},
        ClampCase{"WorkAreaBelowTheBar", {800, 635}, {0, 0, 1920, 60}, {0, 35}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlenta
