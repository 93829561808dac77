#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vorlenta::test {

enum class Compression {
    None,  // "FWS"
    Zlib,  // "CWS"
    Lzma,  // "ZWS"
};

struct Rect {
    std::int32_t xMin = 0;
    std::int32_t xMax = 0;
    std::int32_t yMin = 0;
    std::int32_t yMax = 0;
};

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
};

// A point in twips (in a font's glyph, in the units of its EM square).
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// A MATRIX: x' = scaleX x + rotateSkew1 y + translateX, y' = rotateSkew0 x + scaleY y +
// translateY. Scale and rotation are written as 16.16 fixed-point numbers, translation in twips.
struct Matrix {
    double scaleX = 1;
    double scaleY = 1;
    double rotateSkew0 = 0;
    double rotateSkew1 = 0;
    std::int32_t translateX = 0;
    std::int32_t translateY = 0;
};

struct GradientStop {
    std::uint8_t ratio = 0;
    Rgba color;
};

// A fill style of DefineShape3 and DefineShape4. A gradient spans -16384 to 16384 of its own
// square (a radial one the circle of radius 16384), which `matrix` maps onto the shape; a bitmap
// fill's `matrix` maps bitmap pixels, one unit each, onto the shape.
struct Fill {
    enum class Kind : std::uint8_t {
        Solid = 0x00,
        LinearGradient = 0x10,
        RadialGradient = 0x12,
        ClippedBitmap = 0x41,
        ClippedBitmapUnsmoothed = 0x43,
    };
    Kind kind = Kind::Solid;
    Rgba color;                          // Solid
    Matrix matrix;                       // gradients and bitmaps
    std::vector<GradientStop> gradient;  // at most 8 stops in DefineShape3, 15 in DefineShape4
    std::uint16_t bitmapId = 0;
};

// A closed outline of straight edges, filled with the fill style `fill` (counted from 1).
struct Outline {
    unsigned fill = 1;
    std::vector<Point> points;
};

enum class ShapeTag : std::uint16_t { DefineShape3 = 32, DefineShape4 = 83 };

// A glyph of a DefineFont3 font: outlines in its EM square of 20480 units, y downwards, the
// baseline at 0.
struct Glyph {
    char16_t code = 0;
    std::vector<std::vector<Point>> outlines;
};

// One record of static text: glyphs of one font, by their index in it, each followed by its
// advance; the first at (x, y) of the baseline, in the text's own twips.
struct TextRun {
    std::uint16_t fontId = 0;
    std::uint16_t height = 0;  // twips: the EM square's size
    Rgb color;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::vector<std::pair<unsigned, std::int32_t>> glyphs;  // index, advance in twips
};

// The fewest bits that hold `value` as a two's complement number (at least 1).
unsigned SignedBitsFor(std::int64_t value);

// The smallest Nbits that holds every field of `rect`.
unsigned RectBitsFor(const Rect& rect);

// A RECT with the given Nbits; throws std::invalid_argument when a field does not fit.
std::vector<std::byte> EncodeRect(const Rect& rect, unsigned bits);

// AVM1 actions for a DoAction tag, written in the order they run.
class Actions {
public:
    // getURL(url, target).
    Actions& GetUrl(std::string_view url, std::string_view target);
    // fscommand(command, args): a getURL of "FSCommand:" + command, with args as the target.
    Actions& FsCommand(std::string_view command, std::string_view args);
    // flash.external.ExternalInterface.call(function, arguments...), its result dropped.
    Actions& CallExternalInterface(std::string_view function,
                                   const std::vector<std::string>& arguments);
    // flash.external.ExternalInterface.addCallback(name, null, function() {}), its result
    // dropped: the page gets a method of that name.
    Actions& AddExternalCallback(std::string_view name);

    // The stack machine itself, for movies that compute: values pushed, variables and members
    // read and written by the name below them on the stack, and the arithmetic of ActionScript 1.
    Actions& PushString(std::string_view text);
    Actions& PushInteger(std::int32_t value);
    Actions& PushNull();
    Actions& GetVariable();
    Actions& SetVariable();
    Actions& GetMember();
    Actions& SetMember();
    // object.method(arguments...): the arguments, last first, their count, the object and the
    // method's name are on the stack; the result is dropped.
    Actions& CallMethodAndDropResult();
    // The same, its result left on the stack.
    Actions& CallMethod();
    // new Class(arguments...): the arguments, last first, their count and the class's name are
    // on the stack; the object is left there.
    Actions& NewObject();
    // loadVariables(url, target): the address and the target's path are on the stack, the
    // target on top.
    Actions& LoadVariables();
    // getURL(url, target) or loadMovie(url, target) (UrlTarget::Movie, a movie clip's path), of
    // the url and the target on the stack, the target on top.
    enum class UrlTarget { Window, Movie };
    Actions& GetUrlOnStack(UrlTarget target);
    // stop(): the timeline stays on this frame.
    Actions& Stop();
    // The strings joined, when either is one; else the numbers added.
    Actions& Add();
    Actions& Multiply();
    Actions& Modulo();
    Actions& Less();
    // while (condition) body: `condition` leaves one value on the stack.
    Actions& While(const Actions& condition, const Actions& body);
    // The actions of `more`, after these.
    Actions& Then(const Actions& more);
    // Pushes a function without parameters that runs `body`.
    Actions& PushFunction(const Actions& body);

    // The actions and the closing ActionEnd.
    std::vector<std::byte> Bytes() const;

private:
    void Record(std::uint8_t code, std::span<const std::byte> payload = {});
    void PushEmptyFunction();
    void PushExternalInterface();
    void CallMethodAndDropResult(std::string_view method);

    std::vector<std::byte> bytes_;
};

// A MATRIX record.
std::vector<std::byte> EncodeMatrix(const Matrix& matrix);

// Display-object effects of PlaceObject3 ----------------------------------------------------

// A display object's blend mode, by its number in PlaceObject3. Alpha and Erase act on the layer
// of a parent placed with Layer.
enum class BlendMode : std::uint8_t {
    Normal = 1,
    Layer = 2,
    Multiply = 3,
    Screen = 4,
    Lighten = 5,
    Darken = 6,
    Difference = 7,
    Add = 8,
    Subtract = 9,
    Invert = 10,
    Alpha = 11,
    Erase = 12,
    Overlay = 13,
    HardLight = 14,
};

// Row by row, 4 x 5: each channel (red, green, blue, alpha) as the sum of the four straight
// channels times a row's first four numbers, plus its fifth, in 0..255 units.
struct ColorMatrixFilter {
    std::array<float, 20> matrix{};
};

// Blur sizes in pixels; `passes` is the filter's quality, 1 to 31 box-blur passes.
struct BlurFilter {
    double blurX = 4;
    double blurY = 4;
    unsigned passes = 1;
};

struct GlowFilter {
    Rgba color;
    double blurX = 6;
    double blurY = 6;
    double strength = 2;  // 8.8 fixed point: 0 to 255
    bool inner = false;
    bool knockout = false;
    unsigned passes = 1;
};

// A shadow `distance` pixels away at `angle` radians, clockwise from the right as y runs down.
struct DropShadowFilter {
    Rgba color{0, 0, 0, 255};
    double blurX = 4;
    double blurY = 4;
    double angle = 0.785398;
    double distance = 4;
    double strength = 1;
    bool inner = false;
    bool knockout = false;
    unsigned passes = 1;
};

using Filter = std::variant<DropShadowFilter, BlurFilter, GlowFilter, ColorMatrixFilter>;

struct PlaceEffects {
    std::vector<Filter> filters;
    std::optional<BlendMode> blendMode;
    bool cacheAsBitmap = false;
};

// A character placed at (x, y) twips in a sprite's one frame, with its effects.
struct SpritePlacement {
    std::uint16_t characterId = 0;
    std::uint16_t depth = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    PlaceEffects effects;
};

// A FILTERLIST record.
std::vector<std::byte> EncodeFilters(const std::vector<Filter>& filters);

// Sound, always 16-bit mono: the format and rate DefineSound and SoundStreamHead name.
enum class SoundFormat : std::uint8_t { Mp3 = 2, UncompressedLittleEndian = 3 };
enum class SoundRate : std::uint8_t { Hz5512 = 0, Hz11025 = 1, Hz22050 = 2, Hz44100 = 3 };

// A sound's data as DefineSound carries it: little-endian samples, or MP3 frames.
struct SoundData {
    SoundFormat format = SoundFormat::UncompressedLittleEndian;
    SoundRate rate = SoundRate::Hz44100;
    std::uint32_t sampleCount = 0;
    std::vector<std::byte> bytes;
};

// `count` 16-bit little-endian samples of a sine tone of `frequency` Hz at `sampleRate`, its
// peak `amplitude` times the largest sample.
std::vector<std::byte> SineSamples(double frequency, double amplitude, unsigned sampleRate,
                                   std::uint32_t count);

// Writes SWF movies tag by tag: enough to make test fixtures and a sample movie that plays.
class SwfWriter {
public:
    struct Header {
        int version = 10;
        Rect frame{0, 11000, 0, 8000};
        std::uint16_t frameRate = 24 << 8;  // 8.8 fixed point
        std::uint16_t frameCount = 1;
        std::optional<unsigned> rectBits;  // the smallest that fits when not given
    };

    explicit SwfWriter(const Header& header);

    SwfWriter& Tag(std::uint16_t code, std::span<const std::byte> body);
    SwfWriter& SetBackgroundColor(Rgb color);
    // A shape that is one solid-filled rectangle; `bounds` in twips relative to its origin.
    SwfWriter& DefineRectangleShape(std::uint16_t shapeId, const Rect& bounds, Rgb fill);
    // A shape of the given fill styles (no line styles) and outlines; its bounds are those of
    // the outlines.
    SwfWriter& DefineShape(ShapeTag tag, std::uint16_t shapeId, const std::vector<Fill>& fills,
                           const std::vector<Outline>& outlines);
    // A DefineBitsLossless2 bitmap of 32-bit pixels, given row by row with straight alpha
    // (written premultiplied, as the tag has them).
    SwfWriter& DefineBitmap(std::uint16_t bitmapId, std::uint16_t width, std::uint16_t height,
                            std::span<const Rgba> pixels);
    // A DefineFont3 font of the given glyphs, without layout: text gives each advance.
    SwfWriter& DefineFont(std::uint16_t fontId, std::string_view name,
                          const std::vector<Glyph>& glyphs);
    // A DefineText of the given records, with an identity text matrix.
    SwfWriter& DefineText(std::uint16_t textId, const Rect& bounds,
                          const std::vector<TextRun>& runs);
    SwfWriter& PlaceObject(std::uint16_t shapeId, std::uint16_t depth, std::int32_t x,
                           std::int32_t y);
    // A mask: the character at `depth` shows nothing itself, and what is placed above it up to
    // `clipDepth` shows only where it covers.
    SwfWriter& PlaceMask(std::uint16_t shapeId, std::uint16_t depth, std::uint16_t clipDepth,
                         std::int32_t x, std::int32_t y);
    // A PlaceObject3 of the character at (x, y) twips with filters, a blend mode or a cached
    // bitmap.
    SwfWriter& PlaceObjectWithEffects(std::uint16_t characterId, std::uint16_t depth,
                                      std::int32_t x, std::int32_t y, const PlaceEffects& effects);
    // A DefineSprite of one frame that shows the placements.
    SwfWriter& DefineSprite(std::uint16_t spriteId, const std::vector<SpritePlacement>& frame);
    SwfWriter& MoveObject(std::uint16_t depth, std::int32_t x, std::int32_t y);
    SwfWriter& RemoveObject(std::uint16_t depth);
    SwfWriter& DoAction(const Actions& actions);
    // Sound: a sound defined once and started on a frame, repeated `loops` times and not
    // started again while it plays; or a stream, its format named once and its data in a block
    // on each frame.
    SwfWriter& DefineSound(std::uint16_t soundId, const SoundData& sound);
    SwfWriter& StartSound(std::uint16_t soundId, std::uint16_t loops);
    SwfWriter& SoundStreamHead(SoundFormat format, SoundRate rate, std::uint16_t samplesPerFrame);
    // One frame's samples of an uncompressed stream.
    SwfWriter& SoundStreamBlock(std::span<const std::byte> samples);
    // One frame's MP3 frames of an MP3 stream, `sampleCount` samples, whose first `seekSamples`
    // belong to the frame before.
    SwfWriter& Mp3StreamBlock(std::uint16_t sampleCount, std::int16_t seekSamples,
                              std::span<const std::byte> frames);
    SwfWriter& ShowFrame();
    SwfWriter& End();

    // The whole file: the 8-byte header, then the body as written so far, compressed as asked.
    std::vector<std::byte> Finish(Compression compression) const;

private:
    int version_;
    std::vector<std::byte> body_;
};

// A movie of one empty frame with the given stage.
std::vector<std::byte> MinimalMovie(const Rect& frame, Compression compression,
                                    std::optional<unsigned> rectBits = std::nullopt);

}  // namespace vorlenta::test
