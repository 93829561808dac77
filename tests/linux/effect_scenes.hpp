#pragma once

#include <cstdint>
#include <vector>

#include "swf_writer.hpp"

namespace vorlenta::test {

// The scenes of the still movie that tell Ruffle's renderers apart: filters, blend modes and a
// cached bitmap with a filter, each drawn from flat colours on axis-aligned rectangles so that
// the picture it must show follows from its numbers by Flash's rules alone.
struct EffectScene {
    const char* name;
    int left, top, width, height;
};

const std::vector<EffectScene>& EffectScenes();

// The scenes' characters and placements, with ids from `firstId` and depths from `firstDepth`
// up, on a stage drawn one twip in twenty to a pixel.
void WriteEffectScenes(SwfWriter& swf, std::uint16_t firstId, std::uint16_t firstDepth);

// Paints the scenes' picture over a stage `stageWidth` pixels wide, three channels a pixel, and
// marks in `edges` the pixels whose colour anti-aliasing or the filters' sampling leaves open.
// Every other pixel is the colour at its centre.
void DrawEffectScenes(Rgb background, int stageWidth, std::vector<std::uint8_t>& rgb,
                      std::vector<std::uint8_t>& edges);

}  // namespace vorlenta::test
