/*
 * Reads a packed block of files and hands out single files by path. The constructor goes through
 * the block once, front to back: magic, count, the table of headers, then the stored bytes in the
 * table's order. Entries keep views into the block instead of copies, so the block has to outlive
 * the PageBundle and the paths it returns. Inflating waits until Find, so damage inside a
 * compressed file shows up there and not at construction.
 */
#include "flash/ruffle/page_bundle.hpp"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <string>

#include "movie/failure.hpp"
#include "movie/little_endian_reader.hpp"

namespace vorlenta {
namespace {

constexpr std::string_view Magic = "VPB1";
constexpr std::uint8_t Stored = 0;
constexpr std::uint8_t Zlib = 1;

[[noreturn]] void Damaged() {
    throw Failure("The player's page files are damaged.");
}

// A bundle cut short is damaged.
template <class Value>
Value Present(std::optional<Value> value) {
    if (!value) Damaged();
    return *value;
}

std::string_view Text(std::span<const std::byte> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::vector<std::byte> Inflate(std::span<const std::byte> stored, std::uint32_t size) {
    // The output has exactly the size the table states, and avail_out keeps zlib within it, so a
    // stream that would inflate to more cannot write past the end.
    std::vector<std::byte> file(size);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw std::bad_alloc();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(stored.data()));
    stream.avail_in = static_cast<uInt>(stored.size());
    stream.next_out = reinterpret_cast<Bytef*>(file.data());
    stream.avail_out = static_cast<uInt>(file.size());
    const int result = inflate(&stream, Z_FINISH);
    // All three have to hold: the stream reached its end, filled the buffer, and used up its
    // input. A file shorter than stated or bytes left behind the stream count as damage.
    const bool whole = result == Z_STREAM_END && stream.avail_out == 0 && stream.avail_in == 0;
    // Runs before Damaged can throw, or zlib's own state would leak.
    inflateEnd(&stream);
    if (!whole) Damaged();
    return file;
}

}  // namespace

PageBundle::PageBundle(std::span<const std::byte> bytes) {
    LittleEndianReader reader(bytes);
    if (Text(Present(reader.Bytes(Magic.size()))) != Magic) Damaged();
    const std::uint32_t count = Present(reader.U32());
    // Holds a table row until the stored bytes are reached; they come after the whole table, so no
    // entry can be completed in the first loop.
    struct Header {
        std::string_view path;
        std::uint32_t size;
        std::uint32_t storedSize;
        std::uint8_t method;
    };
    std::vector<Header> headers;
    for (std::uint32_t i = 0; i < count; ++i) {
        Header header;
        header.path = Text(Present(reader.Bytes(Present(reader.U16()))));
        header.size = Present(reader.U32());
        header.storedSize = Present(reader.U32());
        // The limit below is computed in 64 bits: 5,000,000 stored bytes allow 5,160,000,000,
        // which would wrap in 32 bits and turn a valid size into damage.
        header.method = Present(reader.U8());
        // Deflate makes at most 1032 bytes of each byte it stores: a larger size is damage, not
        // a file, and is never allocated.
        const bool known =
            (header.method == Zlib && header.size <= std::uint64_t{header.storedSize} * 1032) ||
            (header.method == Stored && header.storedSize == header.size);
        // Looks through the headers read so far, so the second of two equal paths is the one that
        // fails.
        const bool named = std::any_of(headers.begin(), headers.end(),
                                       [&](const Header& h) { return h.path == header.path; });
        // zlib counts in uInt, 32 bits on every platform we build for.
        if (!known || named || header.storedSize > std::numeric_limits<uInt>::max()) Damaged();
        headers.push_back(header);
    }
    // The table holds no offsets: each file starts where the one before it ended, so this order
    // must match the table's.
    for (const Header& header : headers) {
        entries_.push_back({header.path, header.size, Present(reader.Bytes(header.storedSize)),
                            header.method == Zlib});
    }
    // Leftover bytes mean that the table does not describe the whole block.
    if (!reader.Rest().empty()) Damaged();
}

std::optional<std::vector<std::byte>> PageBundle::Find(std::string_view path) const {
    // An exact comparison, leading slash and case included: "/Index.html" does not find
    // "/index.html".
    const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                    [path](const Entry& e) { return e.path == path; });
    if (entry == entries_.end()) return std::nullopt;
    if (!entry->compressed)
        return std::vector<std::byte>(entry->stored.begin(), entry->stored.end());
    return Inflate(entry->stored, entry->size);
}

std::vector<std::string_view> PageBundle::Paths() const {
    std::vector<std::string_view> paths;
    for (const Entry& entry : entries_) paths.push_back(entry.path);
    return paths;
}

}  // namespace vorlenta
