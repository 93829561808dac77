/*
 * Writes SWF files byte by byte for tests: shapes, fonts, text, bitmaps, sounds and action code.
 * Rectangles, matrices and shape records are bit-packed by BitWriter, which hands back whole
 * bytes; other fields are appended little-endian. Actions collects bytecode without an end marker,
 * so that fragments can be nested, and DoAction adds the marker. SwfWriter's tag methods pass
 * their bodies to Tag, which appends them to `body_` in call order. A caller defines characters
 * before placing them, closes frames with ShowFrame, calls End, then Finish, which adds the file
 * header and compresses.
 */
#include "support/swf_writer.hpp"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <string>

namespace vorlenta::test {
namespace {

// Tag packs the code above a 6-bit length in 16 bits, so a code has to fit in ten bits.
enum TagCode : std::uint16_t {
    EndTag = 0,
    ShowFrameTag = 1,
    DefineShapeTag = 2,
    SetBackgroundColorTag = 9,
    DefineTextTag = 11,
    DoActionTag = 12,
    PlaceObject2Tag = 26,
    DefineSpriteTag = 39,
    RemoveObject2Tag = 28,
    DefineBitsLossless2Tag = 36,
    PlaceObject3Tag = 70,
    DefineFont3Tag = 75,
    DefineSoundTag = 14,
    StartSoundTag = 15,
    SoundStreamHeadTag = 18,
    SoundStreamBlockTag = 19,
    SoundStreamHead2Tag = 45,
};

// PlaceObject2's flags.
enum PlaceFlag : std::uint8_t {
    PlaceMove = 0x01,
    PlaceHasCharacter = 0x02,
    PlaceHasMatrix = 0x04,
    PlaceHasClipDepth = 0x40,
};

// PlaceObject3's second byte of flags.
enum PlaceEffectFlag : std::uint8_t {
    PlaceHasFilterList = 0x01,
    PlaceHasBlendMode = 0x02,
    PlaceHasCacheAsBitmap = 0x04,
};

// The value also decides the form of the record: from 0x80 up it has a length and a payload, below
// that it is a lone byte. While relies on this when it counts Not as one byte.
enum ActionCode : std::uint8_t {
    ActionEnd = 0x00,
    ActionMultiply = 0x0C,
    ActionStop = 0x07,
    ActionNot = 0x12,
    ActionPop = 0x17,
    ActionGetVariable = 0x1C,
    ActionSetVariable = 0x1D,
    ActionModulo = 0x3F,
    ActionNewObject = 0x40,
    ActionAdd2 = 0x47,
    ActionLess2 = 0x48,
    ActionGetMember = 0x4E,
    ActionSetMember = 0x4F,
    ActionCallMethod = 0x52,
    ActionGetUrl = 0x83,
    ActionPush = 0x96,
    ActionJump = 0x99,
    ActionGetUrl2 = 0x9A,
    ActionDefineFunction = 0x9B,
    ActionIf = 0x9D,
};

// A jump's or an if's record: the code, its 2-byte length and the 2-byte offset.
constexpr std::int32_t BranchRecordSize = 5;

// The types of an ActionPush value.
enum PushType : std::uint8_t { PushStringType = 0, PushNullType = 2, PushIntegerType = 7 };

// Packs bits from the highest bit of a byte down. `used_` counts the bits taken in the last byte,
// and 0 means that the next bit opens a new one. Writing 00101 and then 1 gives the byte 00101100.
class BitWriter {
public:
    void WriteUnsigned(std::uint64_t value, unsigned bits) {
        for (unsigned i = bits; i-- > 0;) {
            if (used_ == 0) bytes_.push_back(std::byte{0});
            if ((value >> i) & 1) bytes_.back() |= std::byte{0x80} >> used_;
            used_ = (used_ + 1) % 8;
        }
    }

    void WriteSigned(std::int64_t value, unsigned bits) {
        // A field of no bits can stand for 0 and nothing else; another value falls through to the
        // check below and throws.
        if (bits == 0 && value == 0) return;
        if (bits < 64 && SignedBitsFor(value) > bits) {
            throw std::invalid_argument(std::to_string(value) + " does not fit in " +
                                        std::to_string(bits) + " bits");
        }
        // The mask keeps the low `bits` bits of the two's complement: -3 in 4 bits is 1101.
        WriteUnsigned(static_cast<std::uint64_t>(value) & ((std::uint64_t{1} << bits) - 1), bits);
    }

    // Bits left over in the last byte stay 0, which pads the record to a byte boundary. Two
    // bit-packed records joined after Take therefore both start on a whole byte.
    std::vector<std::byte> Take() {
        used_ = 0;
        return std::move(bytes_);
    }

private:
    std::vector<std::byte> bytes_;
    unsigned used_ = 0;
};

void Append(std::vector<std::byte>& out, std::span<const std::byte> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void AppendLittleEndian(std::vector<std::byte>& out, std::uint32_t value, int bytes) {
    // Keeps the low `bytes` bytes: 0x1234 in two bytes is 34 12. Negative numbers cast to unsigned
    // come out as two's complement of that width.
    for (int i = 0; i < bytes; ++i, value >>= 8) out.push_back(static_cast<std::byte>(value));
}

void AppendRgb(std::vector<std::byte>& out, Rgb color) {
    out.push_back(std::byte{color.red});
    out.push_back(std::byte{color.green});
    out.push_back(std::byte{color.blue});
}

void AppendString(std::vector<std::byte>& out, std::string_view text) {
    for (const char c : text) out.push_back(static_cast<std::byte>(c));
    // The terminator is the sole mark of the end, so a zero inside `text` would cut the string
    // short for a reader.
    out.push_back(std::byte{0});
}

std::vector<std::byte> EncodeTranslation(std::int32_t x, std::int32_t y) {
    return EncodeMatrix({.translateX = x, .translateY = y});
}

unsigned UnsignedBitsFor(std::uint64_t value) {
    // Starts at 1, so 0 still takes a bit. 3 needs 2 bits and 4 needs 3.
    unsigned bits = 1;
    while (bits < 64 && value >> bits != 0) ++bits;
    return bits;
}

// Two 16.16 fixed-point numbers with their bit count in front.
void WriteFixedPair(BitWriter& bits, double first, double second) {
    const std::int64_t a = std::llround(first * 65536.0);
    const std::int64_t b = std::llround(second * 65536.0);
    // Both numbers share one width, so the larger decides: 1.5 is 98304 and needs 18 bits, 0.5 is
    // 32768 and needs 17, and both are written in 18.
    const unsigned count = std::max(SignedBitsFor(a), SignedBitsFor(b));
    bits.WriteUnsigned(count, 5);
    bits.WriteSigned(a, count);
    bits.WriteSigned(b, count);
}

void WriteStraightEdge(BitWriter& bits, bool vertical, std::int32_t delta) {
    // The record stores the width less 2, so 2 is the narrowest it can express. A delta of 1600
    // needs 12 bits and stores 10.
    const unsigned count = std::max(2u, SignedBitsFor(delta));
    bits.WriteUnsigned(1, 1);  // edge record
    bits.WriteUnsigned(1, 1);  // straight
    bits.WriteUnsigned(count - 2, 4);
    bits.WriteUnsigned(0, 1);  // not a general line
    bits.WriteUnsigned(vertical ? 1 : 0, 1);
    bits.WriteSigned(delta, count);
}

void WriteEdge(BitWriter& bits, std::int32_t dx, std::int32_t dy) {
    // An edge without length is left out, so an outline may repeat its first point at the end.
    if (dx == 0 && dy == 0) return;
    if (dx == 0 || dy == 0) {
        WriteStraightEdge(bits, dx == 0, dx == 0 ? dy : dx);
        return;
    }
    const unsigned count = std::max({2u, SignedBitsFor(dx), SignedBitsFor(dy)});
    // The 4-bit field holds the width less 2, at most 15, which makes 17 bits the widest.
    if (count > 17) throw std::invalid_argument("an edge longer than a straight edge record holds");
    bits.WriteUnsigned(1, 1);  // edge record
    bits.WriteUnsigned(1, 1);  // straight
    bits.WriteUnsigned(count - 2, 4);
    bits.WriteUnsigned(1, 1);  // a general line
    bits.WriteSigned(dx, count);
    bits.WriteSigned(dy, count);
}

// The shape records of closed outlines, each a move to its first point with its fill style on
// the right of its edges, and the end of the shape.
void WriteOutlines(BitWriter& bits, const std::vector<Outline>& outlines, unsigned fillBits) {
    for (const Outline& outline : outlines) {
        // Skipped before front(), which needs at least one point.
        if (outline.points.empty()) continue;
        const Point start = outline.points.front();
        bits.WriteUnsigned(0, 1);
        bits.WriteUnsigned(0b00101, 5);  // fill style 1 and move to
        // The move counts from the shape's origin, not from the end of the previous outline, so
        // the start point is written as it stands.
        const unsigned moveBits = std::max(SignedBitsFor(start.x), SignedBitsFor(start.y));
        bits.WriteUnsigned(moveBits, 5);
        bits.WriteSigned(start.x, moveBits);
        bits.WriteSigned(start.y, moveBits);
        // Fill indices count from 1, and 0 means no fill. The width has to be the one announced at
        // the head of the shape records.
        bits.WriteUnsigned(outline.fill, fillBits);
        Point at = start;
        // Runs one step past the last point, and the modulo brings it back to the first: a
        // triangle visits points 1, 2 and 0. The outline is closed without the caller repeating a
        // point.
        for (std::size_t i = 1; i <= outline.points.size(); ++i) {
            const Point next = outline.points[i % outline.points.size()];
            WriteEdge(bits, next.x - at.x, next.y - at.y);
            at = next;
        }
    }
    // A style-change record with no flag set is the end marker.
    bits.WriteUnsigned(0, 6);  // end of shape
}

Rect BoundsOf(const std::vector<Outline>& outlines) {
    // Starts inside out, so that the first point replaces all four limits. If there was no point,
    // xMin is still above xMax and an empty rectangle is returned.
    Rect bounds{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    for (const Outline& outline : outlines) {
        for (const Point& point : outline.points) {
            bounds.xMin = std::min(bounds.xMin, point.x);
            bounds.xMax = std::max(bounds.xMax, point.x);
            bounds.yMin = std::min(bounds.yMin, point.y);
            bounds.yMax = std::max(bounds.yMax, point.y);
        }
    }
    return bounds.xMin > bounds.xMax ? Rect{} : bounds;
}

void AppendRgba(std::vector<std::byte>& out, Rgba color) {
    for (const std::uint8_t channel : {color.red, color.green, color.blue, color.alpha}) {
        out.push_back(std::byte{channel});
    }
}

void AppendFill(std::vector<std::byte>& out, const Fill& fill) {
    // The kind's numeric value is the type byte of the file format, so the enumerators cannot be
    // renumbered freely.
    out.push_back(static_cast<std::byte>(fill.kind));
    switch (fill.kind) {
        case Fill::Kind::Solid:
            AppendRgba(out, fill.color);
            break;
        case Fill::Kind::LinearGradient:
        case Fill::Kind::RadialGradient:
            // The count shares its byte with the spread and interpolation modes and has just the
            // low four bits.
            if (fill.gradient.size() < 1 || fill.gradient.size() > 15) {
                throw std::invalid_argument("a gradient has 1 to 15 stops");
            }
            Append(out, EncodeMatrix(fill.matrix));
            // Pad spread and interpolation in RGB (both 0), then the count.
            out.push_back(static_cast<std::byte>(fill.gradient.size()));
            for (const GradientStop& stop : fill.gradient) {
                out.push_back(std::byte{stop.ratio});
                AppendRgba(out, stop.color);
            }
            break;
        case Fill::Kind::ClippedBitmap:
        case Fill::Kind::ClippedBitmapUnsmoothed:
            AppendLittleEndian(out, fill.bitmapId, 2);
            Append(out, EncodeMatrix(fill.matrix));
            break;
    }
}

// Effects of PlaceObject3 ------------------------------------------------------------------

enum FilterId : std::uint8_t {
    DropShadowFilterId = 0,
    BlurFilterId = 1,
    GlowFilterId = 2,
    ColorMatrixFilterId = 6,
};

void AppendFixed(std::vector<std::byte>& out, double value) {
    // 16.16 fixed point: 1.5 becomes 0x00018000, and -1 wraps to 0xFFFF0000.
    AppendLittleEndian(out, static_cast<std::uint32_t>(std::lround(value * 65536.0)), 4);
}

void AppendFixed8(std::vector<std::byte>& out, double value) {
    // 8.8 fixed point in two bytes: 1.5 becomes 0x0180, stored as 80 01.
    AppendLittleEndian(out, static_cast<std::uint32_t>(std::lround(value * 256.0)), 2);
}

std::byte PassesByte(unsigned passes, std::uint8_t flags) {
    // The passes occupy the low five bits, below the flags; a larger number would run into them.
    if (passes < 1 || passes > 31) throw std::invalid_argument("a filter takes 1 to 31 passes");
    return static_cast<std::byte>(flags | passes);
}

// Glows and shadows: inner, knockout and composite source (always: the object is drawn too),
// then the passes.
std::byte ShadowFlags(bool inner, bool knockout, unsigned passes) {
    // An inner shadow with 2 passes gives 0x80 | 0x20 | 2 = 0xA2.
    return PassesByte(passes,
                      static_cast<std::uint8_t>((inner ? 0x80 : 0) | (knockout ? 0x40 : 0) | 0x20));
}

void AppendFilter(std::vector<std::byte>& out, const DropShadowFilter& filter) {
    out.push_back(std::byte{DropShadowFilterId});
    AppendRgba(out, filter.color);
    AppendFixed(out, filter.blurX);
    AppendFixed(out, filter.blurY);
    AppendFixed(out, filter.angle);
    AppendFixed(out, filter.distance);
    AppendFixed8(out, filter.strength);
    out.push_back(ShadowFlags(filter.inner, filter.knockout, filter.passes));
}

void AppendFilter(std::vector<std::byte>& out, const BlurFilter& filter) {
    out.push_back(std::byte{BlurFilterId});
    AppendFixed(out, filter.blurX);
    AppendFixed(out, filter.blurY);
    // A blur keeps its passes in the upper five bits with three reserved bits below, hence the
    // shift: 3 passes give 0x18.
    out.push_back(
        static_cast<std::byte>(static_cast<std::uint8_t>(PassesByte(filter.passes, 0)) << 3));
}

void AppendFilter(std::vector<std::byte>& out, const GlowFilter& filter) {
    out.push_back(std::byte{GlowFilterId});
    AppendRgba(out, filter.color);
    AppendFixed(out, filter.blurX);
    AppendFixed(out, filter.blurY);
    AppendFixed8(out, filter.strength);
    out.push_back(ShadowFlags(filter.inner, filter.knockout, filter.passes));
}

void AppendFilter(std::vector<std::byte>& out, const ColorMatrixFilter& filter) {
    out.push_back(std::byte{ColorMatrixFilterId});
    // The matrix is stored as 32-bit IEEE floats, unlike the fixed-point fields of the other
    // filters, so the bit pattern is copied and not rounded.
    for (const float value : filter.matrix) {
        AppendLittleEndian(out, std::bit_cast<std::uint32_t>(value), 4);
    }
}

std::vector<std::byte> Deflate(std::span<const std::byte> data) {
    // compressBound gives the worst-case size, so one call is enough. compress2 then sets `size`
    // to the bytes it really wrote, and the buffer is cut to that.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::byte> out(size);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("zlib compression failed");
    }
    out.resize(size);
    return out;
}

// The .lzma ("alone") format: 5 property bytes, an 8-byte size, then the LZMA data.
std::vector<std::byte> LzmaAlone(std::span<const std::byte> data) {
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK) {
        throw std::runtime_error("LZMA encoder set-up failed");
    }
    // The encoder gets a single call, so the output has to fit at once: 1000 input bytes get room
    // for 2524. If it did not fit, the result would not be LZMA_STREAM_END and the function
    // throws.
    std::vector<std::byte> out(data.size() + data.size() / 2 + 1024);
    stream.next_in = reinterpret_cast<const uint8_t*>(data.data());
    stream.avail_in = data.size();
    stream.next_out = reinterpret_cast<uint8_t*>(out.data());
    stream.avail_out = out.size();
    const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    out.resize(out.size() - stream.avail_out);
    // Frees the encoder's memory before the result is checked, so the throw below does not leak
    // it.
    lzma_end(&stream);
    if (result != LZMA_STREAM_END) throw std::runtime_error("LZMA compression failed");
    return out;
}

}  // namespace

// Finds the narrowest two's complement width, which includes the sign bit. n bits hold -2^(n-1) to
// 2^(n-1) - 1, so 0 and -1 take 1 bit, 1 takes 2, 7 and -8 take 4, and 8 takes 5.
unsigned SignedBitsFor(std::int64_t value) {
    unsigned bits = 1;
    while (value < -(std::int64_t{1} << (bits - 1)) || value >= (std::int64_t{1} << (bits - 1))) {
        ++bits;
    }
    return bits;
}

// The four fields share one width, so the widest decides: {0, 16000, 0, 12000} needs 15 bits for
// 16000, and the rectangle takes 5 + 4 * 15 = 65 bits, or 9 bytes.
unsigned RectBitsFor(const Rect& rect) {
    return std::max({SignedBitsFor(rect.xMin), SignedBitsFor(rect.xMax), SignedBitsFor(rect.yMin),
                     SignedBitsFor(rect.yMax)});
}

// The width itself is stored in 5 bits, hence the limit of 31. A width too small for one of the
// fields makes WriteSigned throw, so a wrong rectangle is not written.
std::vector<std::byte> EncodeRect(const Rect& rect, unsigned bits) {
    if (bits > 31) throw std::invalid_argument("a RECT holds at most 31 bits a field");
    BitWriter writer;
    writer.WriteUnsigned(bits, 5);
    for (const std::int32_t field : {rect.xMin, rect.xMax, rect.yMin, rect.yMax}) {
        writer.WriteSigned(field, bits);
    }
    return writer.Take();
}

// Scale and rotation are optional parts, each behind a flag bit, and are left out when they have
// no effect. The translation has no flag and is written even when it is 0: an identity matrix
// takes 1 + 1 + 5 + 2 = 9 bits, padded to 2 bytes.
std::vector<std::byte> EncodeMatrix(const Matrix& matrix) {
    BitWriter bits;
    const bool scaled = matrix.scaleX != 1 || matrix.scaleY != 1;
    bits.WriteUnsigned(scaled ? 1 : 0, 1);
    if (scaled) WriteFixedPair(bits, matrix.scaleX, matrix.scaleY);
    const bool rotated = matrix.rotateSkew0 != 0 || matrix.rotateSkew1 != 0;
    bits.WriteUnsigned(rotated ? 1 : 0, 1);
    if (rotated) WriteFixedPair(bits, matrix.rotateSkew0, matrix.rotateSkew1);
    const unsigned count =
        std::max(SignedBitsFor(matrix.translateX), SignedBitsFor(matrix.translateY));
    bits.WriteUnsigned(count, 5);
    bits.WriteSigned(matrix.translateX, count);
    bits.WriteSigned(matrix.translateY, count);
    return bits.Take();
}

Actions& Actions::GetUrl(std::string_view url, std::string_view target) {
    std::vector<std::byte> payload;
    AppendString(payload, url);
    AppendString(payload, target);
    Record(ActionGetUrl, payload);
    return *this;
}

// An fscommand is a GetURL whose address starts with "FSCommand:" and whose target carries the
// arguments.
Actions& Actions::FsCommand(std::string_view command, std::string_view args) {
    return GetUrl("FSCommand:" + std::string(command), args);
}

// A method's arguments go on the stack last first, then their count, the object and the name.
Actions& Actions::CallExternalInterface(std::string_view function,
                                        const std::vector<std::string>& arguments) {
    for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument) {
        PushString(*argument);
    }
    PushString(function);
    // The function's name is itself the first argument of `call`, hence the 1: two arguments give
    // a count of 3.
    PushInteger(static_cast<std::int32_t>(arguments.size() + 1));
    PushExternalInterface();
    CallMethodAndDropResult("call");
    return *this;
}

// Builds ExternalInterface.addCallback(name, null, function). The arguments go on in reverse, so
// the function comes first and the name last, before their count.
Actions& Actions::AddExternalCallback(std::string_view name) {
    PushEmptyFunction();
    PushNull();
    PushString(name);
    PushInteger(3);
    PushExternalInterface();
    CallMethodAndDropResult("addCallback");
    return *this;
}

// Adds the end marker to a copy. `bytes_` stays open, so more actions can follow, and Then, While
// and PushFunction can embed it without an end in the middle.
std::vector<std::byte> Actions::Bytes() const {
    std::vector<std::byte> bytes = bytes_;
    bytes.push_back(std::byte{ActionEnd});
    return bytes;
}

// Codes from 0x80 on carry a 16-bit length and a payload; those below are one byte.
void Actions::Record(std::uint8_t code, std::span<const std::byte> payload) {
    // A payload given with a code below 0x80 is not written, since such a record has no room for
    // it.
    bytes_.push_back(std::byte{code});
    if (code >= 0x80) {
        AppendLittleEndian(bytes_, static_cast<std::uint32_t>(payload.size()), 2);
        Append(bytes_, payload);
    }
}

Actions& Actions::PushString(std::string_view text) {
    // The type byte tells the player how to read what follows. Each push method here writes a
    // record of its own with one value.
    std::vector<std::byte> payload{std::byte{PushStringType}};
    AppendString(payload, text);
    Record(ActionPush, payload);
    return *this;
}

Actions& Actions::PushInteger(std::int32_t value) {
    std::vector<std::byte> payload{std::byte{PushIntegerType}};
    AppendLittleEndian(payload, static_cast<std::uint32_t>(value), 4);
    Record(ActionPush, payload);
    return *this;
}

Actions& Actions::PushNull() {
    const std::byte payload[] = {std::byte{PushNullType}};
    Record(ActionPush, payload);
    return *this;
}

Actions& Actions::GetVariable() {
    Record(ActionGetVariable);
    return *this;
}

Actions& Actions::SetVariable() {
    Record(ActionSetVariable);
    return *this;
}

Actions& Actions::GetMember() {
    Record(ActionGetMember);
    return *this;
}

Actions& Actions::SetMember() {
    Record(ActionSetMember);
    return *this;
}

// Expects the arguments, their count, the object and the method's name on the stack, the name on
// top. The call leaves a result even if nobody wants it, and the pop keeps the stack level for the
// actions that follow.
Actions& Actions::CallMethodAndDropResult() {
    Record(ActionCallMethod);
    Record(ActionPop);
    return *this;
}

Actions& Actions::CallMethod() {
    Record(ActionCallMethod);
    return *this;
}

// Takes the class name from the top, then the argument count and the arguments, and leaves the new
// object.
Actions& Actions::NewObject() {
    Record(ActionNewObject);
    return *this;
}

// GetURL2 with LoadTargetFlag (a sprite's path, not a window) and LoadVariablesFlag, no
// variables sent. Players read the flags from the byte's top bits down, the method in its lowest
// two, whatever the file format's description has: 0xC0, as Flash's own compiler writes it.
Actions& Actions::LoadVariables() {
    const std::byte payload[] = {std::byte{0xC0}};
    Record(ActionGetUrl2, payload);
    return *this;
}

// Expects the URL on the stack with the target above it. For Movie, 0x40 makes the target a clip's
// path; with 0 it is a window's name, the form in which an "FSCommand:" address is sent.
Actions& Actions::GetUrlOnStack(UrlTarget target) {
    const std::array payload{
        std::byte{target == UrlTarget::Movie ? std::uint8_t{0x40} : std::uint8_t{0}}};
    Record(ActionGetUrl2, payload);
    return *this;
}

Actions& Actions::Stop() {
    Record(ActionStop);
    return *this;
}

Actions& Actions::Add() {
    Record(ActionAdd2);
    return *this;
}

Actions& Actions::Multiply() {
    Record(ActionMultiply);
    return *this;
}

Actions& Actions::Modulo() {
    Record(ActionModulo);
    return *this;
}

Actions& Actions::Less() {
    Record(ActionLess2);
    return *this;
}

// condition; not; if (past the loop); body; jump (back to the condition). Offsets count from the
// end of the branch record.
Actions& Actions::While(const Actions& condition, const Actions& body) {
    const auto branch = [this](std::uint8_t code, std::int32_t offset) {
        std::vector<std::byte> payload;
        // The offset is a signed 16-bit number; keeping the low two bytes of the cast preserves
        // negative jumps.
        AppendLittleEndian(payload, static_cast<std::uint32_t>(offset), 2);
        Record(code, payload);
    };
    const auto size = [](const Actions& actions) {
        return static_cast<std::int32_t>(actions.bytes_.size());
    };
    // The condition has to leave one value, which Not inverts and If takes. The body should leave
    // the stack as it found it, or the stack would change with each round.
    Append(bytes_, condition.bytes_);
    Record(ActionNot);
    // Skips the body and the jump after it: a body of 10 bytes gives 15.
    branch(ActionIf, size(body) + BranchRecordSize);
    Append(bytes_, body.bytes_);
    // Counts back over the jump itself, the body, the If, the one-byte Not and the condition. With
    // a body of 10 bytes and a condition of 8 that is -(10 + 5 + 5 + 1 + 8) = -29.
    branch(ActionJump, -(size(body) + BranchRecordSize + BranchRecordSize + 1 + size(condition)));
    return *this;
}

Actions& Actions::Then(const Actions& more) {
    // Copies the other list without an end marker, so execution runs straight on into what is
    // added later.
    Append(bytes_, more.bytes_);
    return *this;
}

Actions& Actions::PushFunction(const Actions& body) {
    std::vector<std::byte> payload;
    AppendString(payload, "");
    AppendLittleEndian(payload, 0, 2);  // parameters
    // The body's size is a field of the payload, but the body itself follows the record and is not
    // part of the record's length. A player uses this size to step over the body when it defines
    // the function.
    AppendLittleEndian(payload, static_cast<std::uint32_t>(body.bytes_.size()), 2);
    Record(ActionDefineFunction, payload);
    Append(bytes_, body.bytes_);
    return *this;
}

// An anonymous function without parameters or body: DefineFunction leaves it on the stack.
void Actions::PushEmptyFunction() {
    PushFunction(Actions());
}

// flash.external.ExternalInterface, as a compiler looks it up: the first name as a variable,
// the rest as members.
void Actions::PushExternalInterface() {
    PushString("flash");
    Record(ActionGetVariable);
    PushString("external");
    Record(ActionGetMember);
    PushString("ExternalInterface");
    Record(ActionGetMember);
}

void Actions::CallMethodAndDropResult(std::string_view method) {
    // The name goes on last because CallMethod looks for it on top, above the object that the
    // caller has pushed.
    PushString(method);
    CallMethodAndDropResult();
}

std::vector<std::byte> EncodeFilters(const std::vector<Filter>& filters) {
    // The list starts with its length in a single byte.
    if (filters.size() > 0xFF) throw std::invalid_argument("a filter list holds 255 filters");
    std::vector<std::byte> out{static_cast<std::byte>(filters.size())};
    for (const Filter& filter : filters) {
        // Picks the AppendFilter overload for the type held, so a new filter type needs an
        // overload before this compiles.
        std::visit([&out](const auto& each) { AppendFilter(out, each); }, filter);
    }
    return out;
}

// Starts `body_` with the fields that follow the 8-byte file header: frame rectangle, rate and
// count. They belong to the part that Finish compresses. `frameCount` is written as given and not
// compared with the ShowFrame calls. Without `rectBits` the narrowest width is used.
SwfWriter::SwfWriter(const Header& header) : version_(header.version) {
    Append(body_, EncodeRect(header.frame, header.rectBits.value_or(RectBitsFor(header.frame))));
    AppendLittleEndian(body_, header.frameRate, 2);
    AppendLittleEndian(body_, header.frameCount, 2);
}

SwfWriter& SwfWriter::Tag(std::uint16_t code, std::span<const std::byte> body) {
    // Short tags keep their length in the code's low 6 bits; 0x3F says a 32-bit length follows.
    if (body.size() < 0x3F) {
        // The 3 bytes of SetBackgroundColor give 9 << 6 | 3 = 0x0243, stored as 43 02.
        AppendLittleEndian(body_, code << 6 | static_cast<std::uint32_t>(body.size()), 2);
    } else {
        // A body of exactly 63 bytes takes this form too, because 0x3F in the short field is the
        // escape value.
        AppendLittleEndian(body_, code << 6 | 0x3F, 2);
        AppendLittleEndian(body_, static_cast<std::uint32_t>(body.size()), 4);
    }
    Append(body_, body);
    return *this;
}

SwfWriter& SwfWriter::SetBackgroundColor(Rgb color) {
    std::vector<std::byte> body;
    AppendRgb(body, color);
    return Tag(SetBackgroundColorTag, body);
}

// Writes the oldest shape tag, whose colours have no alpha, so the fill is three bytes here and
// four in AppendFill.
SwfWriter& SwfWriter::DefineRectangleShape(std::uint16_t shapeId, const Rect& bounds, Rgb fill) {
    std::vector<std::byte> body;
    AppendLittleEndian(body, shapeId, 2);
    Append(body, EncodeRect(bounds, RectBitsFor(bounds)));
    body.push_back(std::byte{1});  // one fill style
    body.push_back(std::byte{0});  // solid
    AppendRgb(body, fill);
    body.push_back(std::byte{0});  // no line styles

    BitWriter shape;
    shape.WriteUnsigned(1, 4);  // fill style index bits
    shape.WriteUnsigned(0, 4);  // line style index bits
    // Style change: move to the top-left corner and fill with style 1.
    shape.WriteUnsigned(0, 1);
    // The flags announce a move and a new fill style 1, and the fields then have to follow in that
    // order: move first, style index after it.
    shape.WriteUnsigned(0b00101, 5);
    const unsigned moveBits = std::max(SignedBitsFor(bounds.xMin), SignedBitsFor(bounds.yMin));
    shape.WriteUnsigned(moveBits, 5);
    shape.WriteSigned(bounds.xMin, moveBits);
    shape.WriteSigned(bounds.yMin, moveBits);
    shape.WriteUnsigned(1, 1);
    // Right, down, left, up: the pen ends where it started. As y grows downwards this runs
    // clockwise on screen, so the inside lies to the right of the edges, the side that fill style
    // 1 colours.
    const std::int32_t width = bounds.xMax - bounds.xMin;
    const std::int32_t height = bounds.yMax - bounds.yMin;
    WriteStraightEdge(shape, false, width);
    WriteStraightEdge(shape, true, height);
    WriteStraightEdge(shape, false, -width);
    WriteStraightEdge(shape, true, -height);
    shape.WriteUnsigned(0, 6);  // end of shape
    Append(body, shape.Take());
    return Tag(DefineShapeTag, body);
}

SwfWriter& SwfWriter::DefineShape(ShapeTag tag, std::uint16_t shapeId,
                                  const std::vector<Fill>& fills,
                                  const std::vector<Outline>& outlines) {
    std::vector<std::byte> body;
    AppendLittleEndian(body, shapeId, 2);
    // The bounds come from the points alone, which is enough because the shape has no strokes to
    // reach beyond them.
    const Rect bounds = BoundsOf(outlines);
    Append(body, EncodeRect(bounds, RectBitsFor(bounds)));
    if (tag == ShapeTag::DefineShape4) {
        // Without lines the edges' bounds are the shape's; no flags: the even-odd rule, no strokes.
        Append(body, EncodeRect(bounds, RectBitsFor(bounds)));
        body.push_back(std::byte{0});
    }
    // 0xFF in the count byte means that a 16-bit count follows, so 255 fills already need the long
    // form.
    if (fills.size() < 0xFF) {
        body.push_back(static_cast<std::byte>(fills.size()));
    } else {
        body.push_back(std::byte{0xFF});
        AppendLittleEndian(body, static_cast<std::uint32_t>(fills.size()), 2);
    }
    for (const Fill& fill : fills) AppendFill(body, fill);
    body.push_back(std::byte{0});  // no line styles

    // Indices run from 0, no fill, to the number of fills: 3 fills need 2 bits and 4 need 3. The
    // same width goes into the shape's head and into WriteOutlines, or a reader would lose its
    // place.
    const unsigned fillBits = UnsignedBitsFor(fills.size());
    BitWriter shape;
    shape.WriteUnsigned(fillBits, 4);
    shape.WriteUnsigned(0, 4);  // line style index bits
    WriteOutlines(shape, outlines, fillBits);
    Append(body, shape.Take());
    return Tag(static_cast<std::uint16_t>(tag), body);
}

SwfWriter& SwfWriter::DefineBitmap(std::uint16_t bitmapId, std::uint16_t width,
                                   std::uint16_t height, std::span<const Rgba> pixels) {
    // Widened before multiplying, because two 16-bit numbers are promoted to int and 65535 * 65535
    // would overflow it.
    if (pixels.size() != std::size_t{width} * height) {
        throw std::invalid_argument("a bitmap needs width times height pixels");
    }
    std::vector<std::byte> argb;
    // The format wants colours already multiplied by alpha. Adding 127 rounds to the nearest
    // value: 201 at alpha 128 is 100.9 and becomes 101, where plain division would give 100.
    const auto premultiplied = [](std::uint8_t channel, std::uint8_t alpha) {
        return static_cast<std::byte>((channel * alpha + 127) / 255);
    };
    for (const Rgba& pixel : pixels) {
        argb.push_back(std::byte{pixel.alpha});
        argb.push_back(premultiplied(pixel.red, pixel.alpha));
        argb.push_back(premultiplied(pixel.green, pixel.alpha));
        argb.push_back(premultiplied(pixel.blue, pixel.alpha));
    }
    std::vector<std::byte> body;
    AppendLittleEndian(body, bitmapId, 2);
    body.push_back(std::byte{5});  // 32-bit ARGB
    AppendLittleEndian(body, width, 2);
    AppendLittleEndian(body, height, 2);
    Append(body, Deflate(argb));
    return Tag(DefineBitsLossless2Tag, body);
}

SwfWriter& SwfWriter::DefineFont(std::uint16_t fontId, std::string_view name,
                                 const std::vector<Glyph>& glyphs) {
    // The glyph shapes are encoded first because the offset table stands before them in the tag
    // and needs their sizes.
    std::vector<std::vector<std::byte>> shapes;
    for (const Glyph& glyph : glyphs) {
        std::vector<Outline> outlines;
        for (const std::vector<Point>& points : glyph.outlines) outlines.push_back({1, points});
        BitWriter shape;
        shape.WriteUnsigned(1, 4);  // fill style index bits: the text's colour is style 1
        shape.WriteUnsigned(0, 4);
        WriteOutlines(shape, outlines, 1);
        shapes.push_back(shape.Take());
    }
    std::vector<std::byte> body;
    AppendLittleEndian(body, fontId, 2);
    body.push_back(std::byte{0x0C});  // wide offsets and wide codes; no layout, not bold or italic
    body.push_back(std::byte{1});     // Latin
    body.push_back(static_cast<std::byte>(name.size()));
    for (const char c : name) body.push_back(static_cast<std::byte>(c));
    AppendLittleEndian(body, static_cast<std::uint32_t>(glyphs.size()), 2);
    // Offsets count from the offset table, which holds one per glyph and the code table's.
    std::uint32_t offset = static_cast<std::uint32_t>(4 * (glyphs.size() + 1));
    // With two glyphs the table takes 12 bytes, so the first offset is 12. If the first shape has
    // 20 bytes, the second offset is 32.
    for (const std::vector<std::byte>& shape : shapes) {
        AppendLittleEndian(body, offset, 4);
        offset += static_cast<std::uint32_t>(shape.size());
    }
    // After the loop the offset is just past the last shape, where the code table begins.
    AppendLittleEndian(body, offset, 4);
    for (const std::vector<std::byte>& shape : shapes) Append(body, shape);
    // The codes follow in glyph order, so a code and a shape with the same index belong together;
    // DefineText refers to glyphs by that index.
    for (const Glyph& glyph : glyphs) AppendLittleEndian(body, glyph.code, 2);
    return Tag(DefineFont3Tag, body);
}

SwfWriter& SwfWriter::DefineText(std::uint16_t textId, const Rect& bounds,
                                 const std::vector<TextRun>& runs) {
    // The two widths are stored once, ahead of the records, and apply to all runs, so a first pass
    // finds the widest index and advance. Index 5 needs 3 bits and an advance of 300 needs 10.
    unsigned glyphBits = 1;
    unsigned advanceBits = 1;
    for (const TextRun& run : runs) {
        for (const auto& [index, advance] : run.glyphs) {
            glyphBits = std::max(glyphBits, UnsignedBitsFor(index));
            advanceBits = std::max(advanceBits, SignedBitsFor(advance));
        }
    }
    std::vector<std::byte> body;
    AppendLittleEndian(body, textId, 2);
    Append(body, EncodeRect(bounds, RectBitsFor(bounds)));
    Append(body, EncodeMatrix({}));
    body.push_back(static_cast<std::byte>(glyphBits));
    body.push_back(static_cast<std::byte>(advanceBits));
    for (const TextRun& run : runs) {
        if (run.glyphs.size() > 0xFF) throw std::invalid_argument("a text record holds 255 glyphs");
        body.push_back(std::byte{0x8F});  // a text record with font, colour and both offsets
        AppendLittleEndian(body, run.fontId, 2);
        AppendRgb(body, run.color);
        // The offsets are signed 16-bit fields; the cast and the cut to two bytes keep negative
        // ones intact.
        AppendLittleEndian(body, static_cast<std::uint32_t>(run.x), 2);
        AppendLittleEndian(body, static_cast<std::uint32_t>(run.y), 2);
        AppendLittleEndian(body, run.height, 2);
        body.push_back(static_cast<std::byte>(run.glyphs.size()));
        // A new writer for each run, because the glyph entries are padded to a byte before the
        // next record begins.
        BitWriter entries;
        for (const auto& [index, advance] : run.glyphs) {
            entries.WriteUnsigned(index, glyphBits);
            entries.WriteSigned(advance, advanceBits);
        }
        Append(body, entries.Take());
    }
    body.push_back(std::byte{0});  // end of the records
    return Tag(DefineTextTag, body);
}

// A shape placed with a clip depth is not drawn but masks what lies at the depths above its own,
// up to and including `clipDepth`. The clip depth comes last in the tag, after the matrix.
SwfWriter& SwfWriter::PlaceMask(std::uint16_t shapeId, std::uint16_t depth, std::uint16_t clipDepth,
                                std::int32_t x, std::int32_t y) {
    std::vector<std::byte> body{std::byte{PlaceHasClipDepth | PlaceHasMatrix | PlaceHasCharacter}};
    AppendLittleEndian(body, depth, 2);
    AppendLittleEndian(body, shapeId, 2);
    Append(body, EncodeTranslation(x, y));
    AppendLittleEndian(body, clipDepth, 2);
    return Tag(PlaceObject2Tag, body);
}

SwfWriter& SwfWriter::PlaceObject(std::uint16_t shapeId, std::uint16_t depth, std::int32_t x,
                                  std::int32_t y) {
    // Without PlaceMove the tag puts a new character at the depth, which should be free at that
    // point.
    std::vector<std::byte> body{std::byte{PlaceHasMatrix | PlaceHasCharacter}};
    AppendLittleEndian(body, depth, 2);
    AppendLittleEndian(body, shapeId, 2);
    Append(body, EncodeTranslation(x, y));
    return Tag(PlaceObject2Tag, body);
}

SwfWriter& SwfWriter::PlaceObjectWithEffects(std::uint16_t characterId, std::uint16_t depth,
                                             std::int32_t x, std::int32_t y,
                                             const PlaceEffects& effects) {
    // The second flags byte announces the optional fields at the end of the tag. The conditions
    // here and at the fields below have to stay the same, or a reader would take one field for
    // another.
    std::uint8_t flags = 0;
    if (!effects.filters.empty()) flags |= PlaceHasFilterList;
    if (effects.blendMode) flags |= PlaceHasBlendMode;
    if (effects.cacheAsBitmap) flags |= PlaceHasCacheAsBitmap;
    std::vector<std::byte> body{std::byte{PlaceHasMatrix | PlaceHasCharacter}, std::byte{flags}};
    AppendLittleEndian(body, depth, 2);
    AppendLittleEndian(body, characterId, 2);
    Append(body, EncodeTranslation(x, y));
    // The format fixes this order: filters, blend mode, bitmap cache.
    if (!effects.filters.empty()) Append(body, EncodeFilters(effects.filters));
    if (effects.blendMode) body.push_back(static_cast<std::byte>(*effects.blendMode));
    if (effects.cacheAsBitmap) body.push_back(std::byte{1});
    return Tag(PlaceObject3Tag, body);
}

SwfWriter& SwfWriter::DefineSprite(std::uint16_t spriteId,
                                   const std::vector<SpritePlacement>& frame) {
    // The sprite's tags are written as a movie's are, then moved into its body.
    SwfWriter tags(Header{});
    // The constructor has written a frame rectangle, rate and count, which a sprite does not have,
    // so they are dropped and just the tags remain.
    tags.body_.clear();
    for (const SpritePlacement& placement : frame) {
        tags.PlaceObjectWithEffects(placement.characterId, placement.depth, placement.x,
                                    placement.y, placement.effects);
    }
    // A sprite's tag list has an end tag of its own, apart from the one that closes the movie.
    tags.ShowFrame().End();
    std::vector<std::byte> body;
    AppendLittleEndian(body, spriteId, 2);
    AppendLittleEndian(body, 1, 2);  // one frame
    Append(body, tags.body_);
    return Tag(DefineSpriteTag, body);
}

SwfWriter& SwfWriter::MoveObject(std::uint16_t depth, std::int32_t x, std::int32_t y) {
    // PlaceMove without a character changes the object already at the depth. The new matrix
    // replaces the old one, so x and y are positions and not distances, and a scale set earlier is
    // lost.
    std::vector<std::byte> body{std::byte{PlaceHasMatrix | PlaceMove}};
    AppendLittleEndian(body, depth, 2);
    Append(body, EncodeTranslation(x, y));
    return Tag(PlaceObject2Tag, body);
}

SwfWriter& SwfWriter::RemoveObject(std::uint16_t depth) {
    std::vector<std::byte> body;
    // The depth alone identifies the object, since a depth holds one object at a time.
    AppendLittleEndian(body, depth, 2);
    return Tag(RemoveObject2Tag, body);
}

SwfWriter& SwfWriter::DoAction(const Actions& actions) {
    return Tag(DoActionTag, actions.Bytes());
}

// Sound ---------------------------------------------------------------------------------------

namespace {

// SoundInfo's flags.
enum SoundInfoFlag : std::uint8_t { SoundHasLoops = 0x04, SoundSyncNoMultiple = 0x10 };

// The format, rate, size and type of 16-bit mono sound in one byte, as DefineSound and
// SoundStreamHead have them.
std::byte SoundFormatByte(SoundFormat format, SoundRate rate) {
    constexpr unsigned SixteenBits = 1;
    constexpr unsigned Mono = 0;
    // Format in the upper four bits, rate in the next two, then a bit each for size and type:
    // format 2 at rate 3 gives 0x20 | 0x0C | 0x02 = 0x2E.
    return static_cast<std::byte>(static_cast<unsigned>(format) << 4 |
                                  static_cast<unsigned>(rate) << 2 | SixteenBits << 1 | Mono);
}

}  // namespace

std::vector<std::byte> SineSamples(double frequency, double amplitude, unsigned sampleRate,
                                   std::uint32_t count) {
    std::vector<std::byte> samples;
    samples.reserve(count * 2);
    for (std::uint32_t i = 0; i < count; ++i) {
        // An amplitude of 1 reaches the full 16-bit range. 11025 Hz at a sample rate of 44100
        // gives 0, 32767, 0, -32767 and starts over.
        const double value =
            amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * frequency * i / sampleRate);
        AppendLittleEndian(samples, static_cast<std::uint16_t>(std::lround(value)), 2);
    }
    return samples;
}

SwfWriter& SwfWriter::DefineSound(std::uint16_t soundId, const SoundData& sound) {
    std::vector<std::byte> body;
    AppendLittleEndian(body, soundId, 2);
    body.push_back(SoundFormatByte(sound.format, sound.rate));
    AppendLittleEndian(body, sound.sampleCount, 4);
    // MP3 data in this tag begins with a 16-bit seek field before the frames; the other formats
    // start straight with their data.
    if (sound.format == SoundFormat::Mp3) {
        AppendLittleEndian(body, 0, 2);  // SeekSamples: none to skip
    }
    Append(body, sound.bytes);
    return Tag(DefineSoundTag, body);
}

SwfWriter& SwfWriter::StartSound(std::uint16_t soundId, std::uint16_t loops) {
    std::vector<std::byte> body;
    AppendLittleEndian(body, soundId, 2);
    // The loop flag says that a count follows. The other flag keeps the sound from starting again
    // while it is still playing.
    body.push_back(std::byte{SoundSyncNoMultiple | SoundHasLoops});
    AppendLittleEndian(body, loops, 2);
    return Tag(StartSoundTag, body);
}

SwfWriter& SwfWriter::SoundStreamHead(SoundFormat format, SoundRate rate,
                                      std::uint16_t samplesPerFrame) {
    std::vector<std::byte> body;
    body.push_back(SoundFormatByte(format, rate));  // as it is played
    body.push_back(SoundFormatByte(format, rate));  // as it is stored
    AppendLittleEndian(body, samplesPerFrame, 2);
    // The extra field belongs to MP3 alone; with another format it would be two stray bytes at the
    // end.
    if (format == SoundFormat::Mp3) {
        AppendLittleEndian(body, 0, 2);  // LatencySeek
    }
    // The first stream head knows only ADPCM and MP3; the second also uncompressed sound.
    return Tag(format == SoundFormat::Mp3 ? SoundStreamHeadTag : SoundStreamHead2Tag, body);
}

SwfWriter& SwfWriter::SoundStreamBlock(std::span<const std::byte> samples) {
    return Tag(SoundStreamBlockTag, samples);
}

SwfWriter& SwfWriter::Mp3StreamBlock(std::uint16_t sampleCount, std::int16_t seekSamples,
                                     std::span<const std::byte> frames) {
    std::vector<std::byte> body;
    AppendLittleEndian(body, sampleCount, 2);
    // The cast keeps the bit pattern, so a negative seek is stored as two's complement.
    AppendLittleEndian(body, static_cast<std::uint16_t>(seekSamples), 2);
    Append(body, frames);
    return Tag(SoundStreamBlockTag, body);
}

SwfWriter& SwfWriter::ShowFrame() {
    return Tag(ShowFrameTag, {});
}

SwfWriter& SwfWriter::End() {
    // Finish does not add this tag, so the caller writes it after the last frame.
    return Tag(EndTag, {});
}

std::vector<std::byte> SwfWriter::Finish(Compression compression) const {
    // Indexed by the value of `compression`, so its enumerators have to keep the order None, Zlib,
    // Lzma. The fourth char is the literal's terminator and is not written.
    static constexpr char signatures[][4] = {"FWS", "CWS", "ZWS"};
    std::vector<std::byte> file;
    for (int i = 0; i < 3; ++i) {
        file.push_back(static_cast<std::byte>(signatures[static_cast<int>(compression)][i]));
    }
    file.push_back(static_cast<std::byte>(version_));
    // This is the length of the uncompressed file, its 8-byte header included, whatever the
    // compression: a body of 20 bytes gives 28 even if it shrinks to 15.
    AppendLittleEndian(file, static_cast<std::uint32_t>(8 + body_.size()), 4);
    switch (compression) {
        case Compression::None:
            Append(file, body_);
            break;
        case Compression::Zlib:
            Append(file, Deflate(body_));
            break;
        case Compression::Lzma: {
            // ZWS keeps the LZMA properties but not the .lzma size field, and adds the length
            // of the LZMA data.
            const std::vector<std::byte> alone = LzmaAlone(body_);
            // Steps over the 5 property bytes and the 8-byte size. The file then gets the data's
            // length, the properties and the data, in that order.
            const auto data = std::span(alone).subspan(13);
            AppendLittleEndian(file, static_cast<std::uint32_t>(data.size()), 4);
            Append(file, std::span(alone).first(5));
            Append(file, data);
            break;
        }
    }
    return file;
}

// One empty white frame. Passing `rectBits` writes the frame rectangle with wider fields than it
// needs, which moves the fields after it.
std::vector<std::byte> MinimalMovie(const Rect& frame, Compression compression,
                                    std::optional<unsigned> rectBits) {
    SwfWriter::Header header;
    header.frame = frame;
    header.rectBits = rectBits;
    return SwfWriter(header)
        .SetBackgroundColor({255, 255, 255})
        .ShowFrame()
        .End()
        .Finish(compression);
}

}  // namespace vorlenta::test
