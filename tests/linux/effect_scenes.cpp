/*
 * Builds a set of effect scenes twice from the same constants: once as characters and placements
 * in a movie, and once as the picture a renderer must show for them, worked out by plain
 * arithmetic. Boxes are in stage pixels on both paths and become twips only when a shape is
 * written. `Drawings` pairs each scene's rectangle with a function from a point to its colour;
 * `EffectScenes` keeps the rectangles, and `DrawEffectScenes` samples the functions at pixel
 * centres. `WriteEffectScenes` places its characters separately, so a scene added or moved in one
 * has to be changed in the other too.
 */
#include "effect_scenes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

namespace vorlenta::test {
namespace {

constexpr std::int32_t TwipsPerPixel = 20;

// A rectangle in stage pixels.
struct Box {
    double left, top, right, bottom;

    // The left and top edges belong to the box, the right and bottom do not, so two boxes sharing
    // an edge never both claim a point: x = 400 is in `MatrixRight` and not in `MatrixLeft`.
    bool Contains(double x, double y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
    // Whether a point lies within `band` pixels of the outline.
    bool NearOutline(double x, double y, double band) const {
        // These keep the bands to the box's sides rather than the endless lines through them. The
        // comparisons are strict: with an edge at 340 and a band of 1, the pixel centres 339.5 and
        // 340.5 are near and 341.5 is not.
        const bool acrossX = x > left - band && x < right + band;
        const bool acrossY = y > top - band && y < bottom + band;
        return (acrossY && (std::abs(x - left) < band || std::abs(x - right) < band)) ||
               (acrossX && (std::abs(y - top) < band || std::abs(y - bottom) < band));
    }
    Box Moved(double dx, double dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
};

// Goes round the box from the top left, without repeating the first corner. The cast truncates,
// which loses nothing for whole pixels: 340 becomes 6800.
std::vector<Point> Corners(const Box& box) {
    const auto twips = [](double pixels) {
        return static_cast<std::int32_t>(pixels * TwipsPerPixel);
    };
    return {{twips(box.left), twips(box.top)},
            {twips(box.right), twips(box.top)},
            {twips(box.right), twips(box.bottom)},
            {twips(box.left), twips(box.bottom)}};
}

struct Colour {
    double red = 0, green = 0, blue = 0;
};

Colour Of(Rgba colour) {
    return {colour.red * 1.0, colour.green * 1.0, colour.blue * 1.0};
}

Colour Mix(Colour below, Colour above, double alpha) {
    return {above.red * alpha + below.red * (1 - alpha),
            above.green * alpha + below.green * (1 - alpha),
            above.blue * alpha + below.blue * (1 - alpha)};
}

// Flash's blur with one pass is a box filter as wide as its blur size; across a straight edge it
// makes a ramp that wide. A box's coverage after it is the product of the ramps of its two axes.
double RampCoverage(double low, double high, double at, double width) {
    // The share of a window `width` wide, centred on `at`, that falls between `low` and `high`.
    // For 520 to 600 and a width of 16, it is 0 at 512, 0.5 at 520 and 1 at 528. Further out the
    // overlap turns negative, hence the clamp. `width` must not be zero.
    return std::clamp((std::min(at + width / 2, high) - std::max(at - width / 2, low)) / width, 0.0,
                      1.0);
}

double BlurredCoverage(const Box& box, double blurX, double blurY, double x, double y) {
    return RampCoverage(box.left, box.right, x, blurX) *
           RampCoverage(box.top, box.bottom, y, blurY);
}

// A ramp's value is least certain where it starts and ends, which sampling on the pixel grid
// moves by a pixel.
bool NearRampEnds(const Box& box, double blurX, double blurY, double x, double y) {
    // Checks the box's own outline, then the outlines half a blur outside and inside it, where the
    // ramps reach 0 and 1. For `Blurred` those run from 512 to 608 and from 528 to 592 across. The
    // inner one is a proper box only while the blur is smaller than the box.
    return box.NearOutline(x, y, 1) ||
           Box{box.left - blurX / 2, box.top - blurY / 2, box.right + blurX / 2,
               box.bottom + blurY / 2}
               .NearOutline(x, y, 1.5) ||
           Box{box.left + blurX / 2, box.top + blurY / 2, box.right - blurX / 2,
               box.bottom - blurY / 2}
               .NearOutline(x, y, 1.5);
}

// What a scene shows at a point, or nothing where it is left open.
using SceneColour = std::function<std::optional<Colour>(Colour background, double x, double y)>;

struct SceneDrawing {
    // The function takes stage coordinates, not ones relative to this rectangle.
    EffectScene scene;
    SceneColour colour;
};

// Colour matrix: two flat colours turned into others, one channel beyond 255 and clamped.
constexpr Box MatrixLeft{340, 20, 400, 100};
constexpr Box MatrixRight{400, 20, 460, 100};
constexpr Rgba MatrixLeftColour{30, 200, 230, 255};
constexpr Rgba MatrixRightColour{250, 40, 90, 255};
constexpr ColorMatrixFilter ChannelMatrix{{
    0,    1, 0,    0, 20,   // red from green
    0.2f, 0, 0.5f, 0, -40,  // green from red and blue, less 40
    1,    0, 0,    0, 100,  // blue from red, plus 100
    0,    0, 0,    1, 0,    // alpha kept
}};

// The first three rows give red, green and blue; the fifth column is added in units of 0 to 255.
// `MatrixLeftColour` becomes (220, 81, 130): 200 + 20, 6 + 115 - 40 and 30 + 100.
// `MatrixRightColour` becomes (60, 55, 255), its blue of 350 clamped.
Colour ThroughMatrix(Rgba colour) {
    const std::array<double, 4> in{colour.red * 1.0, colour.green * 1.0, colour.blue * 1.0,
                                   colour.alpha * 1.0};
    std::array<double, 3> out{};
    // The alpha row is left out because it keeps alpha and both boxes are opaque; a matrix that
    // changed alpha would need the result mixed with the background.
    for (std::size_t row = 0; row < 3; ++row) {
        double sum = ChannelMatrix.matrix[row * 5 + 4];
        for (std::size_t column = 0; column < 4; ++column) {
            sum += ChannelMatrix.matrix[row * 5 + column] * in[column];
        }
        out[row] = std::clamp(sum, 0.0, 255.0);
    }
    return {out[0], out[1], out[2]};
}

// Blur: a flat box blurred alike across and down.
constexpr Box Blurred{520, 30, 600, 90};
constexpr Rgba BlurredColour{40, 60, 160, 255};
// `RampCoverage` models a single pass, so `passes` has to stay 1 for the expected ramp to hold.
// The blur reaches 8 pixels past the box, which stays inside the scene's rectangle.
constexpr BlurFilter Blur{.blurX = 16, .blurY = 16, .passes = 1};

// Drop shadow: a box over its shadow, 10 pixels away down and to the right (8 across, 6 down).
constexpr Box Shadowed{345, 140, 425, 200};
constexpr Rgba ShadowedColour{230, 120, 40, 255};
constexpr DropShadowFilter Shadow{.color = {30, 30, 90, 255},
                                  .blurX = 4,
                                  .blurY = 4,
                                  .angle = 0.6435011087932844,  // atan2(6, 8)
                                  .distance = 10,
                                  .strength = 1,
                                  .inner = false,
                                  .knockout = false,
                                  .passes = 1};
// The shadow's distance and angle as offsets: 10 × cos = 8 and 10 × sin = 6. They are not derived
// from `Shadow`, so all of them must change together.
constexpr double ShadowDx = 8, ShadowDy = 6;

// A cached bitmap with a glow that reaches beyond the box it caches.
constexpr Box Glowing{530, 150, 590, 210};
constexpr Rgba GlowingColour{200, 40, 120, 255};
constexpr GlowFilter Glow{.color = {40, 180, 60, 255},
                          .blurX = 16,
                          .blurY = 16,
                          .strength = 2,
                          .inner = false,
                          .knockout = false,
                          .passes = 1};

// Blend modes: a box blended over a box below and over the background beside it. Alpha and
// erase act within a layer: a parent sprite placed with Layer holds both boxes.
constexpr Rgba BelowColour{200, 80, 40, 255};
constexpr Rgba AboveColour{60, 160, 220, 255};
constexpr std::uint8_t LayerAboveAlpha = 160;
// Six columns take 636 pixels, within the 640 that the scenes above them reach.
constexpr int BlendWidth = 106;

struct BlendScene {
    const char* name;
    BlendMode mode;
};
// A mode's position here sets its column, both in the movie and in the expected picture.
constexpr std::array<BlendScene, 6> Blends{{
    {"multiply", BlendMode::Multiply},
    {"screen", BlendMode::Screen},
    {"darken", BlendMode::Darken},
    {"difference", BlendMode::Difference},
    {"alpha", BlendMode::Alpha},
    {"erase", BlendMode::Erase},
}};

bool InLayer(BlendMode mode) {
    return mode == BlendMode::Alpha || mode == BlendMode::Erase;
}

// The two boxes overlap from 38 to 68 pixels into the column; from 68 to 98 the upper one lies
// over the background alone.
Box BelowBox(int left) {
    return {left + 8.0, 250, left + 68.0, 350};
}
Box AboveBox(int left) {
    return {left + 38.0, 270, left + 98.0, 330};
}

// Channels run from 0 to 255. For the reds 200 below and 60 above, multiply gives about 47, screen
// about 213, darken 60 and difference 140. Alpha and erase do not get here, as `Drawings` settles
// them first.
double BlendChannel(BlendMode mode, double below, double above) {
    switch (mode) {
        case BlendMode::Multiply:
            return below * above / 255;
        case BlendMode::Screen:
            return below + above - below * above / 255;
        case BlendMode::Darken:
            return std::min(below, above);
        case BlendMode::Difference:
            return std::abs(below - above);
        default:
            return above;
    }
}

Colour Blended(BlendMode mode, Colour below, Colour above) {
    return {BlendChannel(mode, below.red, above.red), BlendChannel(mode, below.green, above.green),
            BlendChannel(mode, below.blue, above.blue)};
}

PlaceEffects Filtered(const Filter& filter) {
    PlaceEffects effects;
    effects.filters.push_back(filter);
    return effects;
}

PlaceEffects BlendedBy(BlendMode mode) {
    PlaceEffects effects;
    effects.blendMode = mode;
    return effects;
}

std::vector<SceneDrawing> Drawings() {
    std::vector<SceneDrawing> drawings;
    drawings.push_back({{"colormatrix", 320, 0, 160, 120},
                        [](Colour background, double x, double y) -> std::optional<Colour> {
                            // The edge the two boxes share is left open as well, since it is part
                            // of both outlines.
                            if (MatrixLeft.NearOutline(x, y, 1) ||
                                MatrixRight.NearOutline(x, y, 1)) {
                                return std::nullopt;
                            }
                            if (MatrixLeft.Contains(x, y)) return ThroughMatrix(MatrixLeftColour);
                            if (MatrixRight.Contains(x, y)) return ThroughMatrix(MatrixRightColour);
                            return background;
                        }});
    drawings.push_back({{"blur", 480, 0, 160, 120},
                        [](Colour background, double x, double y) -> std::optional<Colour> {
                            if (NearRampEnds(Blurred, Blur.blurX, Blur.blurY, x, y)) {
                                return std::nullopt;
                            }
                            // No test for inside or outside is needed: coverage is 1 deep in the
                            // box and 0 beyond the ramp, where `Mix` returns the background.
                            return Mix(background, Of(BlurredColour),
                                       BlurredCoverage(Blurred, Blur.blurX, Blur.blurY, x, y));
                        }});
    drawings.push_back({{"dropshadow", 320, 120, 160, 120},
                        [](Colour background, double x, double y) -> std::optional<Colour> {
                            const Box shadow = Shadowed.Moved(ShadowDx, ShadowDy);
                            if (Shadowed.NearOutline(x, y, 1) ||
                                NearRampEnds(shadow, Shadow.blurX, Shadow.blurY, x, y)) {
                                return std::nullopt;
                            }
                            // The box hides its shadow, so it must be tested before the shadow is
                            // mixed in.
                            if (Shadowed.Contains(x, y)) return Of(ShadowedColour);
                            return Mix(background, Of(Shadow.color),
                                       BlurredCoverage(shadow, Shadow.blurX, Shadow.blurY, x, y));
                        }});
    drawings.push_back({{"cachedglow", 480, 120, 160, 120},
                        [](Colour background, double x, double y) -> std::optional<Colour> {
                            if (NearRampEnds(Glowing, Glow.blurX, Glow.blurY, x, y))
                                return std::nullopt;
                            if (Glowing.Contains(x, y)) return Of(GlowingColour);
                            // Strength 2 doubles the coverage up to full. At the middle of a side,
                            // 0.5 becomes 1 on the outline, and 0.25 becomes 0.5 four pixels out.
                            const double alpha =
                                std::min(1.0, Glow.strength * BlurredCoverage(Glowing, Glow.blurX,
                                                                              Glow.blurY, x, y));
                            return Mix(background, Of(Glow.color), alpha);
                        }});
    for (std::size_t i = 0; i < Blends.size(); ++i) {
        const int left = static_cast<int>(i) * BlendWidth;
        const BlendMode mode = Blends[i].mode;
        // `left` and `mode` are captured by value because the function outlives this turn of the
        // loop.
        drawings.push_back(
            {{Blends[i].name, left, 240, BlendWidth, 120},
             [left, mode](Colour background, double x, double y) -> std::optional<Colour> {
                 const Box below = BelowBox(left), above = AboveBox(left);
                 if (below.NearOutline(x, y, 1) || above.NearOutline(x, y, 1)) return std::nullopt;
                 const bool inBelow = below.Contains(x, y), inAbove = above.Contains(x, y);
                 if (InLayer(mode)) {
                     // Outside the lower box the layer holds nothing for the upper one to act on,
                     // and the upper box itself does not show.
                     if (!inBelow) return background;
                     if (!inAbove) return Of(BelowColour);
                     // Alpha keeps the upper box's share of the lower one, 160 / 255 or about
                     // 0.63; erase keeps the rest, about 0.37. The background shows through by
                     // what is lost.
                     const double kept = mode == BlendMode::Alpha ? LayerAboveAlpha / 255.0
                                                                  : 1 - LayerAboveAlpha / 255.0;
                     return Mix(background, Of(BelowColour), kept);
                 }
                 if (!inAbove) return inBelow ? Of(BelowColour) : background;
                 // Beside the lower box the mode blends with the background, so the expected
                 // colour there depends on the backdrop passed in.
                 return Blended(mode, inBelow ? Of(BelowColour) : background, Of(AboveColour));
             }});
    }
    return drawings;
}

}  // namespace

const std::vector<EffectScene>& EffectScenes() {
    // Built once, on the first call, so the reference stays valid for later callers.
    static const std::vector<EffectScene> scenes = [] {
        std::vector<EffectScene> named;
        for (const SceneDrawing& drawing : Drawings()) named.push_back(drawing.scene);
        return named;
    }();
    return scenes;
}

// Takes 18 ids and 14 depths in a row: four shapes placed singly, two shapes for each blend, and a
// sprite for each of the two layers, whose boxes use no stage depth. Characters a caller adds must
// keep clear of both ranges.
void WriteEffectScenes(SwfWriter& swf, std::uint16_t firstId, std::uint16_t firstDepth) {
    std::uint16_t id = firstId;
    std::uint16_t depth = firstDepth;
    const auto shape = [&swf, &id](const std::vector<std::pair<Box, Rgba>>& boxes) {
        std::vector<Fill> fills;
        std::vector<Outline> outlines;
        for (const auto& [box, colour] : boxes) {
            Fill fill;
            fill.color = colour;
            fills.push_back(fill);
            // Fills are counted from 1, so the size after the push is the number of the fill just
            // added.
            outlines.push_back({static_cast<unsigned>(fills.size()), Corners(box)});
        }
        swf.DefineShape(ShapeTag::DefineShape3, id, fills, outlines);
        return id++;
    };
    const auto place = [&swf, &depth](std::uint16_t character, const PlaceEffects& effects) {
        // Corners are already stage positions, hence the offset of 0, 0. Each placement goes one
        // depth above the last.
        swf.PlaceObjectWithEffects(character, depth++, 0, 0, effects);
    };

    // Both boxes go into one shape so that a single filter covers them.
    place(shape({{MatrixLeft, MatrixLeftColour}, {MatrixRight, MatrixRightColour}}),
          Filtered(ChannelMatrix));
    place(shape({{Blurred, BlurredColour}}), Filtered(Blur));
    place(shape({{Shadowed, ShadowedColour}}), Filtered(Shadow));
    PlaceEffects cached = Filtered(Glow);
    cached.cacheAsBitmap = true;
    place(shape({{Glowing, GlowingColour}}), cached);

    for (std::size_t i = 0; i < Blends.size(); ++i) {
        const int left = static_cast<int>(i) * BlendWidth;
        const BlendMode mode = Blends[i].mode;
        const std::uint16_t below = shape({{BelowBox(left), BelowColour}});
        Rgba aboveColour = AboveColour;
        if (InLayer(mode)) aboveColour.alpha = LayerAboveAlpha;
        const std::uint16_t above = shape({{AboveBox(left), aboveColour}});
        if (!InLayer(mode)) {
            // The lower box has to be placed first, to get the smaller depth and be there for the
            // upper one to blend with.
            place(below, {});
            place(above, BlendedBy(mode));
            continue;
        }
        const std::uint16_t layer = id++;
        // Depths 1 and 2 are the sprite's own. The Layer mode makes the boxes blend with each
        // other before the result meets the stage.
        swf.DefineSprite(layer, {{below, 1, 0, 0, {}}, {above, 2, 0, 0, BlendedBy(mode)}});
        place(layer, BlendedBy(BlendMode::Layer));
    }
}

// Writes by index without growing either vector, so both must already hold the whole stage: at
// least 640 by 360 pixels, with three bytes a pixel in `rgb`. Pixels outside the scenes are left
// as they were.
void DrawEffectScenes(Rgb background, int stageWidth, std::vector<std::uint8_t>& rgb,
                      std::vector<std::uint8_t>& edges) {
    const Colour backdrop{background.red * 1.0, background.green * 1.0, background.blue * 1.0};
    for (const SceneDrawing& drawing : Drawings()) {
        const EffectScene& scene = drawing.scene;
        for (int py = scene.top; py < scene.top + scene.height; ++py) {
            for (int px = scene.left; px < scene.left + scene.width; ++px) {
                const std::size_t at = static_cast<std::size_t>(py) * stageWidth + px;
                const std::optional<Colour> colour = drawing.colour(backdrop, px + 0.5, py + 0.5);
                edges[at] = colour ? 0 : 255;
                // An open pixel gets the backdrop as a filler; its mark in `edges` tells that the
                // colour means nothing.
                const Colour shown = colour.value_or(backdrop);
                rgb[at * 3] = static_cast<std::uint8_t>(std::lround(shown.red));
                rgb[at * 3 + 1] = static_cast<std::uint8_t>(std::lround(shown.green));
                rgb[at * 3 + 2] = static_cast<std::uint8_t>(std::lround(shown.blue));
            }
        }
    }
}

}  // namespace vorlenta::test
