/*
 * Writes the sample movie frame by frame from the constants in its header: a title card first,
 * then boxes that cross the stage. Shapes are defined up front, and a ShowFrame call closes each
 * frame after its display list changes.
 */
#include "support/sample_movie.hpp"

namespace vorlenta::sample {
namespace {

constexpr std::int32_t Twips(int pixels) {
    return pixels * 20;
}

// Shape ids and depths are separate number ranges; box i takes 2 + i in both.
enum : std::uint16_t { TitleCardShape = 1, FirstBoxShape = 2 };
enum : std::uint16_t { TitleCardDepth = 1, FirstBoxDepth = 2 };

}  // namespace

std::vector<std::byte> SampleMovie() {
    test::SwfWriter::Header header;
    header.version = 10;
    header.frame = {0, Twips(StageWidthPx), 0, Twips(StageHeightPx)};
    // The rate is 8.8 fixed point: 24 becomes 0x1800.
    header.frameRate = FramesPerSecond << 8;
    header.frameCount = FrameCount;
    test::SwfWriter movie(header);

    movie.SetBackgroundColor(Background);
    movie.DefineRectangleShape(
        TitleCardShape, {0, Twips(TitleCardWidthPx), 0, Twips(TitleCardHeightPx)}, TitleCardColor);
    for (std::uint16_t i = 0; i < std::size(MovingBoxes); ++i) {
        movie.DefineRectangleShape(FirstBoxShape + i, {0, Twips(BoxSizePx), 0, Twips(BoxSizePx)},
                                   MovingBoxes[i].color);
    }
    movie.PlaceObject(TitleCardShape, TitleCardDepth, Twips(TitleCardLeftPx),
                      Twips(TitleCardTopPx));
    movie.ShowFrame();
    // The title card stays on the display list, so these frames need no further placing.
    for (int frame = 2; frame <= TitleCardFrames; ++frame) movie.ShowFrame();

    movie.RemoveObject(TitleCardDepth);
    for (int frame = TitleCardFrames + 1; frame <= FrameCount; ++frame) {
        for (std::uint16_t i = 0; i < std::size(MovingBoxes); ++i) {
            const MovingBox& box = MovingBoxes[i];
            // BoxLeftPx divides in whole pixels: in frame 144 the red box is at 560 * 95 / 191 =
            // 278, or 5560 twips.
            const std::int32_t x = Twips(BoxLeftPx(box, frame));
            const std::int32_t y = Twips(box.topPx);
            // A box is placed once, in frame 49; afterwards its depth is occupied and it is moved.
            if (frame == TitleCardFrames + 1) {
                movie.PlaceObject(FirstBoxShape + i, FirstBoxDepth + i, x, y);
            } else {
                movie.MoveObject(FirstBoxDepth + i, x, y);
            }
        }
        movie.ShowFrame();
    }
    return movie.End().Finish(test::Compression::Zlib);
}

}  // namespace vorlenta::sample
