/*
 * Checks that the sample movie is well formed by reading its bytes back: zlib inflates the body,
 * and a small walk over the tags counts the frames. The stage size goes through ParseMovieHeader
 * and FitClientToStage instead. A second test checks where the moving boxes start and end.
 */
#include "support/sample_movie.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include "app/client_fit.hpp"
#include "movie/swf_header.hpp"

namespace vorlenta {
namespace {

// Takes the exact size expected. Data that inflates to more makes uncompress fail, and data that
// gives less shrinks the result, which the caller's length check then notices.
std::vector<std::byte> Inflate(std::span<const std::byte> data, std::size_t size) {
    std::vector<std::byte> out(size);
    uLongf outSize = static_cast<uLongf>(size);
    EXPECT_EQ(
        uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
                   reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size())),
        Z_OK);
    out.resize(outSize);
    return out;
}

// Goes from the last byte to the first, so the bytes 0x40 0x02 give 0x0240.
unsigned Little(std::span<const std::byte> bytes, std::size_t at, int count) {
    unsigned value = 0;
    for (int i = count; i-- > 0;) value = value << 8 | std::to_integer<unsigned>(bytes[at + i]);
    return value;
}

TEST(SampleMovieTest, IsACompressedMovieOfTheAnnouncedStageAndLength) {
    const auto movie = sample::SampleMovie();
    const MovieHeader header = ParseMovieHeader(movie, "sample");
    EXPECT_EQ(header.signature, Signature::Cws);
    EXPECT_EQ(FitClientToStage(header), (ClientSize{640, 515}));

    // The stated length is that of the unpacked file and includes the 8 header bytes, which are
    // never compressed.
    const std::size_t fileLength = Little(movie, 4, 4);
    const auto body = Inflate(std::span(movie).subspan(8), fileLength - 8);
    ASSERT_EQ(body.size() + 8, fileLength);
    // Five bits give the field width, four fields follow, and adding 7 rounds up to whole bytes:
    // 15 bits make (5 + 60 + 7) / 8 = 9.
    const std::size_t rectSize = (5 + 4 * (std::to_integer<unsigned>(body[0]) >> 3) + 7) / 8;
    EXPECT_EQ(Little(body, rectSize, 2), unsigned{sample::FramesPerSecond} << 8);
    EXPECT_EQ(Little(body, rectSize + 2, 2), unsigned{sample::FrameCount});

    // Every tag lies inside the body, the frames are all there, and End closes it.
    int frames = 0;
    unsigned lastCode = 0;
    std::size_t at = rectSize + 4;
    while (at < body.size()) {
        const unsigned codeAndLength = Little(body, at, 2);
        // The low six bits hold the length and the rest the tag code. A length of 0x3F means that
        // the real one follows in four bytes.
        std::size_t length = codeAndLength & 0x3F;
        at += 2;
        if (length == 0x3F) {
            length = Little(body, at, 4);
            at += 4;
        }
        lastCode = codeAndLength >> 6;
        if (lastCode == 1) ++frames;
        at += length;
    }
    // A last tag that claimed more than is left would carry the position past the end.
    EXPECT_EQ(at, body.size());
    EXPECT_EQ(frames, sample::FrameCount);
    EXPECT_EQ(lastCode, 0u);
}

TEST(SampleMovieTest, MovesTheBoxesFromTheirFirstToTheirLastPlace) {
    for (const auto& box : sample::MovingBoxes) {
        // Frames count from 1, so this is the first frame after the title card.
        EXPECT_EQ(sample::BoxLeftPx(box, sample::TitleCardFrames + 1), box.firstLeftPx);
        EXPECT_EQ(sample::BoxLeftPx(box, sample::FrameCount), box.lastLeftPx);
        EXPECT_GE(std::min(box.firstLeftPx, box.lastLeftPx), 0);
        EXPECT_LE(std::max(box.firstLeftPx, box.lastLeftPx) + sample::BoxSizePx,
                  sample::StageWidthPx);
    }
}

}  // namespace
}  // namespace vorlenta
