/*
 * Checks the step from twips, twenty to a pixel, to whole pixels, and the stage size computed from
 * a header's edges with it.
 */
#include "movie/window_fit.hpp"

#include <gtest/gtest.h>

namespace vorlenta {
namespace {

TEST(TwipsToPixelsTest, RoundsHalfToEvenExactly) {
    // Halves go to the even neighbour: 16010 / 20 = 800.5 gives 800, while 16030 / 20 = 801.5
    // gives 802. Negative lengths give 0.
    const std::pair<std::int64_t, int> cases[] = {
        {16000, 800},
        {16010, 800},
        {16030, 802},
        {16009, 800},
        {16011, 801},
        {10, 0},
        {30, 2},
        {11, 1},
        {1, 0},
        {0, 0},
        {-20, 0},
        {-4294967295, 0},
        {4294967295, 214748365},
        {4294967290, 214748364},
    };
    for (const auto& [twips, pixels] : cases) EXPECT_EQ(TwipsToPixels(twips), pixels) << twips;
}

TEST(StageInPixelsTest, IsTheStagesExtentInPixelsAndNeverLessThanNothing) {
    // The third header has its edges swapped, and its negative extents become 0.
    const std::pair<MovieHeader, ClientSize> cases[] = {
        {{Signature::Cws, 10, 0, 16000, 0, 12000}, {800, 600}},
        {{Signature::Fws, 6, -100, 900, 0, 20}, {50, 1}},
        {{Signature::Fws, 6, 900, -100, 500, 0}, {0, 0}},
        {{}, {0, 0}},
    };
    for (const auto& [header, stage] : cases) EXPECT_EQ(StageInPixels(header), stage);
}

}  // namespace
}  // namespace vorlenta
