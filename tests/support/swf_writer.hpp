#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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
    SwfWriter& PlaceObject(std::uint16_t shapeId, std::uint16_t depth, std::int32_t x,
                           std::int32_t y);
    SwfWriter& MoveObject(std::uint16_t depth, std::int32_t x, std::int32_t y);
    SwfWriter& RemoveObject(std::uint16_t depth);
    SwfWriter& DoAction(const Actions& actions);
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
