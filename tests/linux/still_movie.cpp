// Writes a still movie of scenes on a 640 x 360 stage, and the picture it must show, worked out
// here from the same scene numbers by Flash's own rules rather than by any player:
//   gradients  a linear gradient turned by 20 degrees, and an elliptic radial one whose last stop
//              is translucent;
//   mask       a gradient seen only through a diamond (a mask by clip depth), and a bar above the
//              clip depth that the mask leaves whole;
//   text       two lines of static text in a font of blocky glyphs, in two sizes and colours;
//   bitmap     a lossless ARGB bitmap in a clipped, unsmoothed bitmap fill at four times its
//              size, with translucent rows and a transparent column;
// and, on the rest of the stage, the filters, blend modes and cached bitmap of effect_scenes.
// Each pixel of the picture is the colour at its centre. Beside it goes a mask of the pixels on
// an edge (whose neighbours show another set of shapes, or lie on the other side of a mask's),
// where anti-aliasing may blend colours.
//
// usage: still_movie OUT.swf PICTURE.ppm EDGES.pgm
// It prints one line for each scene: "scene NAME LEFT TOP WIDTH HEIGHT", in stage pixels.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "effect_scenes.hpp"
#include "swf_writer.hpp"

namespace {

using vorlenta::test::Compression;
using vorlenta::test::Fill;
using vorlenta::test::Glyph;
using vorlenta::test::GradientStop;
using vorlenta::test::Matrix;
using vorlenta::test::Outline;
using vorlenta::test::Point;
using vorlenta::test::Rect;
using vorlenta::test::Rgb;
using vorlenta::test::Rgba;
using vorlenta::test::ShapeTag;
using vorlenta::test::SwfWriter;
using vorlenta::test::TextRun;

constexpr int StageWidth = 640;
constexpr int StageHeight = 360;
constexpr std::int32_t TwipsPerPixel = 20;
constexpr Rgb Background{0xF0, 0xEC, 0xE0};

constexpr std::int32_t Twips(double pixels) {
    return static_cast<std::int32_t>(pixels * TwipsPerPixel);
}

struct Scene {
    const char* name;
    int left, top, width, height;
};
constexpr std::array<Scene, 4> Scenes{{
    {"gradients", 0, 0, 160, 120},
    {"mask", 160, 0, 160, 120},
    {"text", 0, 120, 160, 120},
    {"bitmap", 160, 120, 160, 120},
}};

// A matrix as the movie stores it: its 16.16 fixed-point parts, which the picture uses too.
double Fixed(double value) {
    return std::round(value * 65536.0) / 65536.0;
}

Matrix Turned(double scale, double degrees, Point centre) {
    const double radians = degrees * std::numbers::pi / 180.0;
    return {Fixed(scale * std::cos(radians)),
            Fixed(scale * std::cos(radians)),
            Fixed(scale * std::sin(radians)),
            Fixed(-scale * std::sin(radians)),
            centre.x,
            centre.y};
}

std::vector<Point> Box(double left, double top, double right, double bottom) {
    return {{Twips(left), Twips(top)},
            {Twips(right), Twips(top)},
            {Twips(right), Twips(bottom)},
            {Twips(left), Twips(bottom)}};
}

// What a depth holds: a shape of one fill style, placed with its origin at `at` (twips), or a
// mask up to clipDepth.
struct Layer {
    std::uint16_t depth = 0;
    ShapeTag tag = ShapeTag::DefineShape3;
    Fill fill;
    std::vector<std::vector<Point>> outlines;
    Point at;
    std::uint16_t clipDepth = 0;
};

// The bitmap: a colour ramp over a checkerboard of 4-texel squares, rows 18 to 21 at half
// opacity, the last column transparent.
constexpr int BitmapWidth = 32;
constexpr int BitmapHeight = 24;
constexpr int BitmapScale = 4;
constexpr std::uint16_t BitmapId = 100;

std::vector<Rgba> BitmapPixels() {
    std::vector<Rgba> pixels;
    for (int y = 0; y < BitmapHeight; ++y) {
        for (int x = 0; x < BitmapWidth; ++x) {
            const bool light = (x / 4 + y / 4) % 2 == 0;
            const auto channel = [light](int value) {
                return static_cast<std::uint8_t>(light ? value : value / 2);
            };
            const std::uint8_t alpha = x == BitmapWidth - 1 ? 0 : (y >= 18 && y <= 21 ? 128 : 255);
            pixels.push_back({channel(x * 8), channel(y * 10), channel(255 - x * 4), alpha});
        }
    }
    return pixels;
}

std::vector<Layer> ShapeLayers() {
    std::vector<Layer> layers;

    Fill linear;
    linear.kind = Fill::Kind::LinearGradient;
    linear.matrix = Turned(Twips(160) / 32768.0, 20, {Twips(70), Twips(22.5)});
    linear.gradient = {
        {0, {230, 40, 30, 255}}, {128, {250, 220, 40, 255}}, {255, {30, 60, 200, 255}}};
    layers.push_back(
        {1, ShapeTag::DefineShape4, linear, {Box(0, 0, 140, 45)}, {Twips(10), Twips(10)}, 0});

    Fill radial;
    radial.kind = Fill::Kind::RadialGradient;
    radial.matrix = {
        Fixed(Twips(60) / 16384.0), Fixed(Twips(35) / 16384.0), 0, 0, Twips(70), Twips(22.5)};
    radial.gradient = {
        {0, {255, 255, 255, 255}}, {100, {40, 170, 90, 255}}, {255, {60, 20, 90, 160}}};
    layers.push_back(
        {2, ShapeTag::DefineShape3, radial, {Box(0, 0, 140, 45)}, {Twips(10), Twips(65)}, 0});

    Fill maskFill;
    maskFill.color = {0, 0, 0, 255};
    layers.push_back({3,
                      ShapeTag::DefineShape3,
                      maskFill,
                      {{{Twips(80), Twips(5)},
                        {Twips(145), Twips(50)},
                        {Twips(80), Twips(95)},
                        {Twips(15), Twips(50)}}},
                      {Twips(160), Twips(10)},
                      4});
    Fill masked;
    masked.kind = Fill::Kind::LinearGradient;
    masked.matrix = {
        Fixed(Twips(140) / 32768.0), Fixed(Twips(140) / 32768.0), 0, 0, Twips(70), Twips(50)};
    masked.gradient = {{0, {20, 120, 200, 255}}, {255, {240, 100, 20, 255}}};
    layers.push_back(
        {4, ShapeTag::DefineShape3, masked, {Box(0, 0, 140, 100)}, {Twips(170), Twips(10)}, 0});
    Fill bar;
    bar.color = {40, 40, 40, 255};
    layers.push_back(
        {5, ShapeTag::DefineShape3, bar, {Box(0, 0, 80, 10)}, {Twips(200), Twips(90)}, 0});

    Fill bitmap;
    bitmap.kind = Fill::Kind::ClippedBitmapUnsmoothed;
    bitmap.bitmapId = BitmapId;
    bitmap.matrix = {BitmapScale * TwipsPerPixel, BitmapScale * TwipsPerPixel, 0, 0, 0, 0};
    layers.push_back({7,
                      ShapeTag::DefineShape3,
                      bitmap,
                      {Box(0, 0, BitmapWidth * BitmapScale, BitmapHeight * BitmapScale)},
                      {Twips(176), Twips(132)},
                      0});
    return layers;
}

// The font: glyphs of 5 x 7 cells of 1024 units, a twentieth of the EM square, each made of
// rectangles that do not overlap; rows count down from the top, the baseline under the last.
constexpr std::int32_t Cell = 1024;
constexpr std::int32_t EmSquare = 20480;
constexpr std::uint16_t FontId = 20;
constexpr std::uint16_t TextId = 21;
constexpr std::uint16_t TextDepth = 6;
constexpr std::uint16_t EffectsFirstId = 200;
constexpr std::uint16_t EffectsFirstDepth = 20;

struct GlyphCells {
    char16_t code;
    std::vector<std::array<int, 4>> cells;  // left, top, right, bottom
};
const std::vector<GlyphCells> Font{
    {u'H', {{0, 0, 1, 7}, {4, 0, 5, 7}, {1, 3, 4, 4}}},
    {u'E', {{0, 0, 1, 7}, {1, 0, 5, 1}, {1, 3, 4, 4}, {1, 6, 5, 7}}},
    {u'L', {{0, 0, 1, 7}, {1, 6, 5, 7}}},
    {u'O', {{0, 0, 1, 7}, {4, 0, 5, 7}, {1, 0, 4, 1}, {1, 6, 4, 7}}},
    {u'F', {{0, 0, 1, 7}, {1, 0, 5, 1}, {1, 3, 4, 4}}},
    {u'T', {{0, 0, 5, 1}, {2, 1, 3, 7}}},
};

struct Line {
    const char* text;
    std::uint16_t height;  // twips
    Rgb color;
    double left, baseline;  // stage pixels
};
const std::vector<Line> Lines{
    // A cell of 4 pixels, a glyph 20 wide and 28 high, the next 24 pixels on.
    {"HELLO", 1600, {150, 20, 30}, 8, 156},
    // A cell of 3 pixels: a stroke keeps a pixel clear of its edges.
    {"FELT", 1200, {20, 90, 50}, 8, 185},
};

unsigned GlyphIndex(char c) {
    for (unsigned i = 0; i < Font.size(); ++i) {
        if (Font[i].code == static_cast<char16_t>(c)) return i;
    }
    return 0;
}

// A glyph's outline in its own units, or placed for a line of text in stage twips.
std::vector<Point> CellOutline(const std::array<int, 4>& cell, std::int32_t scaleTwips,
                               Point origin) {
    const auto at = [&](int x, int y) {
        return Point{origin.x + x * Cell * scaleTwips / EmSquare,
                     origin.y + (y - 7) * Cell * scaleTwips / EmSquare};
    };
    return {at(cell[0], cell[1]), at(cell[2], cell[1]), at(cell[2], cell[3]), at(cell[0], cell[3])};
}

std::int32_t Advance(const Line& line) {
    return 6 * Cell * line.height / EmSquare;
}

// Every glyph cell of a line, in stage twips.
std::vector<std::vector<Point>> LineOutlines(const Line& line) {
    std::vector<std::vector<Point>> outlines;
    Point pen{Twips(line.left), Twips(line.baseline)};
    for (const char* c = line.text; *c != '\0'; ++c) {
        for (const auto& cell : Font[GlyphIndex(*c)].cells) {
            outlines.push_back(CellOutline(cell, line.height, pen));
        }
        pen.x += Advance(line);
    }
    return outlines;
}

std::vector<std::byte> WriteMovie() {
    SwfWriter::Header header;
    header.frame = Rect{0, Twips(StageWidth), 0, Twips(StageHeight)};
    SwfWriter swf(header);
    swf.SetBackgroundColor(Background);
    const std::vector<Rgba> pixels = BitmapPixels();
    swf.DefineBitmap(BitmapId, BitmapWidth, BitmapHeight, pixels);

    std::vector<Glyph> glyphs;
    for (const GlyphCells& glyph : Font) {
        Glyph outlines{glyph.code, {}};
        for (const auto& cell : glyph.cells) {
            outlines.outlines.push_back(CellOutline(cell, EmSquare, {0, 0}));
        }
        glyphs.push_back(outlines);
    }
    swf.DefineFont(FontId, "Blocks", glyphs);
    std::vector<TextRun> runs;
    Rect bounds{Twips(StageWidth), 0, Twips(StageHeight), 0};
    for (const Line& line : Lines) {
        TextRun run{FontId, line.height, line.color, Twips(line.left), Twips(line.baseline), {}};
        for (const char* c = line.text; *c != '\0'; ++c) {
            run.glyphs.emplace_back(GlyphIndex(*c), Advance(line));
        }
        runs.push_back(run);
        for (const auto& outline : LineOutlines(line)) {
            for (const Point& point : outline) {
                bounds = {std::min(bounds.xMin, point.x), std::max(bounds.xMax, point.x),
                          std::min(bounds.yMin, point.y), std::max(bounds.yMax, point.y)};
            }
        }
    }
    swf.DefineText(TextId, bounds, runs);

    std::uint16_t id = 1;
    for (const Layer& layer : ShapeLayers()) {
        std::vector<Outline> outlines;
        for (const auto& points : layer.outlines) outlines.push_back({1, points});
        swf.DefineShape(layer.tag, id, {layer.fill}, outlines);
        if (layer.clipDepth != 0) {
            swf.PlaceMask(id, layer.depth, layer.clipDepth, layer.at.x, layer.at.y);
        } else {
            swf.PlaceObject(id, layer.depth, layer.at.x, layer.at.y);
        }
        ++id;
    }
    swf.PlaceObject(TextId, TextDepth, 0, 0);
    vorlenta::test::WriteEffectScenes(swf, EffectsFirstId, EffectsFirstDepth);
    return swf.ShowFrame().End().Finish(Compression::Zlib);
}

// The picture ---------------------------------------------------------------------------------

struct Colour {
    double red = 0, green = 0, blue = 0;
};

// Even-odd: a point inside an odd number of the outlines is inside the shape.
bool Inside(const std::vector<std::vector<Point>>& outlines, double x, double y) {
    bool inside = false;
    for (const auto& points : outlines) {
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const double xi = points[i].x, yi = points[i].y, xj = points[j].x, yj = points[j].y;
            if ((yi > y) != (yj > y) && x < xj + (y - yj) * (xi - xj) / (yi - yj)) {
                inside = !inside;
            }
        }
    }
    return inside;
}

// Where a point of the shape lies in the space a matrix maps from.
std::pair<double, double> Unmapped(const Matrix& m, double x, double y) {
    const double det = m.scaleX * m.scaleY - m.rotateSkew0 * m.rotateSkew1;
    const double dx = x - m.translateX, dy = y - m.translateY;
    return {(m.scaleY * dx - m.rotateSkew1 * dy) / det,
            (-m.rotateSkew0 * dx + m.scaleX * dy) / det};
}

// The colour at a ratio: the stops' colours blended in between, the end ones beyond.
Rgba GradientAt(const std::vector<GradientStop>& stops, double ratio) {
    if (ratio <= stops.front().ratio) return stops.front().color;
    if (ratio >= stops.back().ratio) return stops.back().color;
    std::size_t i = 1;
    while (stops[i].ratio < ratio) ++i;
    const GradientStop& a = stops[i - 1];
    const GradientStop& b = stops[i];
    const double t = (ratio - a.ratio) / (b.ratio - a.ratio);
    const auto mix = [t](std::uint8_t from, std::uint8_t to) {
        return static_cast<std::uint8_t>(std::lround(from + (to - from) * t));
    };
    return {mix(a.color.red, b.color.red), mix(a.color.green, b.color.green),
            mix(a.color.blue, b.color.blue), mix(a.color.alpha, b.color.alpha)};
}

Rgba FillAt(const Fill& fill, const std::vector<Rgba>& bitmap, double x, double y) {
    const auto [u, v] = Unmapped(fill.matrix, x, y);
    switch (fill.kind) {
        case Fill::Kind::Solid:
            return fill.color;
        case Fill::Kind::LinearGradient:
            return GradientAt(fill.gradient, std::clamp((u + 16384) / 32768, 0.0, 1.0) * 255);
        case Fill::Kind::RadialGradient:
            return GradientAt(fill.gradient, std::min(std::hypot(u, v) / 16384, 1.0) * 255);
        case Fill::Kind::ClippedBitmap:
        case Fill::Kind::ClippedBitmapUnsmoothed: {
            const int column = std::clamp(static_cast<int>(std::floor(u)), 0, BitmapWidth - 1);
            const int row = std::clamp(static_cast<int>(std::floor(v)), 0, BitmapHeight - 1);
            return bitmap[row * BitmapWidth + column];
        }
    }
    return {};
}

Colour Over(Colour below, Rgba above) {
    const double a = above.alpha / 255.0;
    return {above.red * a + below.red * (1 - a), above.green * a + below.green * (1 - a),
            above.blue * a + below.blue * (1 - a)};
}

struct Picture {
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> edges;
};

Picture Draw() {
    std::vector<Layer> layers = ShapeLayers();
    for (const Line& line : Lines) {
        Layer text;
        text.depth = TextDepth;
        text.fill.color = {line.color.red, line.color.green, line.color.blue, 255};
        text.outlines = LineOutlines(line);
        layers.push_back(text);
    }
    std::stable_sort(layers.begin(), layers.end(),
                     [](const Layer& a, const Layer& b) { return a.depth < b.depth; });
    const std::vector<Rgba> bitmap = BitmapPixels();

    Picture picture;
    std::vector<std::uint32_t> shapesSeen(StageWidth * StageHeight);
    for (int py = 0; py < StageHeight; ++py) {
        for (int px = 0; px < StageWidth; ++px) {
            const double x = (px + 0.5) * TwipsPerPixel;
            const double y = (py + 0.5) * TwipsPerPixel;
            Colour colour{Background.red * 1.0, Background.green * 1.0, Background.blue * 1.0};
            std::uint32_t seen = 0;
            const Layer* mask = nullptr;
            bool inMask = false;
            for (std::size_t i = 0; i < layers.size(); ++i) {
                const Layer& layer = layers[i];
                const bool inside = Inside(layer.outlines, x - layer.at.x, y - layer.at.y);
                if (layer.clipDepth != 0) {
                    mask = &layer;
                    inMask = inside;
                    if (inside) seen |= 1u << i;
                    continue;
                }
                const bool masked = mask != nullptr && layer.depth <= mask->clipDepth;
                if (inside && (!masked || inMask)) {
                    seen |= 1u << i;
                    colour =
                        Over(colour, FillAt(layer.fill, bitmap, x - layer.at.x, y - layer.at.y));
                }
            }
            shapesSeen[py * StageWidth + px] = seen;
            for (const double channel : {colour.red, colour.green, colour.blue}) {
                picture.rgb.push_back(static_cast<std::uint8_t>(std::lround(channel)));
            }
        }
    }
    for (int py = 0; py < StageHeight; ++py) {
        for (int px = 0; px < StageWidth; ++px) {
            bool edge = false;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = std::clamp(px + dx, 0, StageWidth - 1);
                    const int ny = std::clamp(py + dy, 0, StageHeight - 1);
                    edge |= shapesSeen[ny * StageWidth + nx] != shapesSeen[py * StageWidth + px];
                }
            }
            picture.edges.push_back(edge ? 255 : 0);
        }
    }
    vorlenta::test::DrawEffectScenes(Background, StageWidth, picture.rgb, picture.edges);
    return picture;
}

bool WriteFile(const char* path, const std::string& header, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out << header;
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return out.good();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s OUT.swf PICTURE.ppm EDGES.pgm\n", argv[0]);
        return 2;
    }
    const std::vector<std::byte> movie = WriteMovie();
    const Picture picture = Draw();
    const std::string size = std::to_string(StageWidth) + " " + std::to_string(StageHeight);
    if (!WriteFile(argv[1], "", movie.data(), movie.size()) ||
        !WriteFile(argv[2], "P6\n" + size + "\n255\n", picture.rgb.data(), picture.rgb.size()) ||
        !WriteFile(argv[3], "P5\n" + size + "\n255\n", picture.edges.data(),
                   picture.edges.size())) {
        std::fprintf(stderr, "%s: cannot write the movie or its picture\n", argv[0]);
        return 1;
    }
    for (const Scene& scene : Scenes) {
        std::printf("scene %s %d %d %d %d\n", scene.name, scene.left, scene.top, scene.width,
                    scene.height);
    }
    for (const vorlenta::test::EffectScene& scene : vorlenta::test::EffectScenes()) {
        std::printf("scene %s %d %d %d %d\n", scene.name, scene.left, scene.top, scene.width,
                    scene.height);
    }
    return 0;
}
