// The FrameSize RECT as bits, read back from every kind of movie.
#include <gtest/gtest.h>

#include "app/client_fit.hpp"
#include "movie/swf_header.hpp"
#include "support/swf_writer.hpp"

namespace vorlenta {
namespace {

using test::Compression;
using test::Rect;

// A stage rectangle in twips, 20 to the pixel, the number of bits each of its fields is written
// with, and the client size it has to give.
struct RectCase {
    Rect rect;
    unsigned bits;
    ClientSize client;
};

std::vector<RectCase> Cases() {
    // The width is the x extent divided by 20, and the height is the y extent divided by 20 plus
    // 35: 16000 by 12000 gives 800 by 635. Halves go to the even number, so 800.5 becomes 800 and
    // 801.5 becomes 802, which makes 837 with the 35. One rectangle appears with 15 and with 31
    // bits, since spare bits must not change the result.
    std::vector<RectCase> cases = {
        {{0, 16000, 0, 12000}, 15, {800, 635}},
        {{0, 16000, 0, 12000}, 31, {800, 635}},
        {{-100, 900, 0, 400}, 11, {50, 55}},
        {{-16000, 0, -12000, 0}, 15, {800, 635}},
        {{-8000, 8000, -6000, 6000}, 14, {800, 635}},
        {{0, 16010, 0, 16030}, 16, {800, 837}},  // 800.5 and 801.5 pixels
        {{10, 20, 0, 30}, 6, {0, 37}},           // 0.5 and 1.5 pixels
        {{5000, 1000, 300, 200}, 14, {0, 35}},   // inverted extents count as nothing
        {{0, 0, 0, 0}, 0, {0, 35}},
        {{-1, 0, -1, 0}, 1, {0, 35}},
        {{-1073741824, 1073741823, -1073741824, 1073741823}, 31, {107374182, 107374217}},
    };
    // Every Nbits, with fields that need all of their bits: x from the least to the most an
    // Nbits field holds, y from halfway up. The client sizes are worked out by hand.
    const std::pair<unsigned, ClientSize> everyWidth[] = {
        {1, {0, 35}},
        {2, {0, 35}},
        {3, {0, 35}},
        {4, {1, 36}},
        {5, {2, 36}},
        {6, {3, 37}},
        {7, {6, 40}},
        {8, {13, 45}},
        {9, {26, 54}},
        {10, {51, 73}},
        {11, {102, 112}},
        {12, {205, 189}},
        {13, {410, 342}},
        {14, {819, 649}},
        {15, {1638, 1264}},
        {16, {3277, 2493}},
        {17, {6554, 4950}},
        {18, {13107, 9865}},
        {19, {26214, 19696}},
        {20, {52429, 39357}},
        {21, {104858, 78678}},
        {22, {209715, 157321}},
        {23, {419430, 314608}},
        {24, {838861, 629181}},
        {25, {1677722, 1258326}},
        {26, {3355443, 2516617}},
        {27, {6710886, 5033200}},
        {28, {13421773, 10066365}},
        {29, {26843546, 20132694}},
        {30, {53687091, 40265353}},
        {31, {107374182, 80530672}},
    };
    for (const auto& [bits, client] : everyWidth) {
        // The range of a signed field: 4 bits hold -8 to 7. The x extent is then 15 twips, or 0.75
        // pixels, which rounds to 1. The y extent runs from -8 + 3 = -5 to 7, or 0.6 pixels, which
        // gives 1 + 35 = 36.
        const std::int32_t most = static_cast<std::int32_t>((std::int64_t{1} << (bits - 1)) - 1);
        const std::int32_t least = -most - 1;
        cases.push_back({{least, most, least + most / 2, most}, bits, client});
    }
    return cases;
}

TEST(RectTableTest, EveryKindOfMovieGivesTheSameStageAndClientSize) {
    for (const RectCase& c : Cases()) {
        // The rectangle lies in the part of the file that gets compressed, so each kind reaches it
        // by another way.
        for (const Compression compression :
             {Compression::None, Compression::Zlib, Compression::Lzma}) {
            SCOPED_TRACE(::testing::Message()
                         << "rect(" << c.rect.xMin << ", " << c.rect.xMax << ", " << c.rect.yMin
                         << ", " << c.rect.yMax << ") in " << c.bits << " bits, compression "
                         << static_cast<int>(compression));
            const auto movie = test::MinimalMovie(c.rect, compression, c.bits);
            const MovieHeader header = ParseMovieHeader(movie, "movie");
            // The header has to return the fields as written, inverted ones included. Only the
            // fitting below treats an inverted extent as zero.
            EXPECT_EQ(header.xMin, c.rect.xMin);
            EXPECT_EQ(header.xMax, c.rect.xMax);
            EXPECT_EQ(header.yMin, c.rect.yMin);
            EXPECT_EQ(header.yMax, c.rect.yMax);
            EXPECT_EQ(FitClientToStage(header), c.client);
        }
    }
}

}  // namespace
}  // namespace vorlenta
