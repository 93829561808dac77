#pragma once

#include <cstdint>
#include <vector>

#include "support/swf_writer.hpp"

// The bundled sample movie (build/sample.swf): what it shows and when, for tests that play it.
namespace vorlenta::sample {

inline constexpr int StageWidthPx = 640;
inline constexpr int StageHeightPx = 480;
inline constexpr int FramesPerSecond = 24;
inline constexpr int FrameCount = 240;  // 10 s, then it loops

inline constexpr test::Rgb Background{0x1E, 0x5A, 0xA8};

// Frames 1 to TitleCardFrames show only this rectangle, centred on the stage.
inline constexpr int TitleCardFrames = 48;
inline constexpr test::Rgb TitleCardColor{0xFF, 0xD2, 0x00};
inline constexpr int TitleCardWidthPx = 320;
inline constexpr int TitleCardHeightPx = 240;
inline constexpr int TitleCardLeftPx = (StageWidthPx - TitleCardWidthPx) / 2;
inline constexpr int TitleCardTopPx = (StageHeightPx - TitleCardHeightPx) / 2;

// From frame TitleCardFrames + 1 on, three squares cross the stage, each in its own row, moving
// evenly from their first to their last position by the last frame.
inline constexpr test::Rgb Red{0xE0, 0x3C, 0x31};
inline constexpr test::Rgb Green{0x3C, 0xB3, 0x71};
inline constexpr test::Rgb Orange{0xFF, 0x8C, 0x00};
inline constexpr int BoxSizePx = 80;

struct MovingBox {
    test::Rgb color;
    int topPx;
    int firstLeftPx;
    int lastLeftPx;
};

inline constexpr MovingBox MovingBoxes[] = {
    {Red, 60, 0, StageWidthPx - BoxSizePx},
    {Green, 200, StageWidthPx - BoxSizePx, 0},
    {Orange, 340, 0, (StageWidthPx - BoxSizePx) / 2},
};

// The box's left edge in pixels in a frame after the title card (1-based frame numbers).
constexpr int BoxLeftPx(const MovingBox& box, int frame) {
    constexpr int firstFrame = TitleCardFrames + 1;
    return box.firstLeftPx +
           (box.lastLeftPx - box.firstLeftPx) * (frame - firstFrame) / (FrameCount - firstFrame);
}

// The movie as a CWS file.
std::vector<std::byte> SampleMovie();

}  // namespace vorlenta::sample
