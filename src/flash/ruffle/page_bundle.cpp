#include "flash/ruffle/page_bundle.hpp"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace vorlenta {
namespace {

constexpr std::string_view Magic = "VPB1";
constexpr std::uint8_t Stored = 0;
constexpr std::uint8_t Zlib = 1;

[[noreturn]] void Damaged() {
    throw std::runtime_error("The player's page files are damaged.");
}

// Reads little-endian numbers from the front of the bytes, never past their end.
class Reader {
public:
    explicit Reader(std::span<const std::byte> bytes) : bytes_(bytes) {}

    std::span<const std::byte> Take(std::size_t count) {
        if (count > bytes_.size()) Damaged();
        const std::span<const std::byte> taken = bytes_.first(count);
        bytes_ = bytes_.subspan(count);
        return taken;
    }
    std::uint32_t Number(std::size_t width) {
        std::uint32_t value = 0;
        const std::span<const std::byte> bytes = Take(width);
        for (std::size_t i = width; i-- > 0;)
            value = (value << 8) | std::to_integer<unsigned>(bytes[i]);
        return value;
    }
    std::span<const std::byte> Rest() const { return bytes_; }

private:
    std::span<const std::byte> bytes_;
};

std::string_view Text(std::span<const std::byte> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::vector<std::byte> Inflate(std::span<const std::byte> stored, std::uint32_t size) {
    std::vector<std::byte> file(size);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw std::bad_alloc();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(stored.data()));
    stream.avail_in = static_cast<uInt>(stored.size());
    stream.next_out = reinterpret_cast<Bytef*>(file.data());
    stream.avail_out = static_cast<uInt>(file.size());
    const int result = inflate(&stream, Z_FINISH);
    const bool whole = result == Z_STREAM_END && stream.avail_out == 0 && stream.avail_in == 0;
    inflateEnd(&stream);
    if (!whole) Damaged();
    return file;
}

}  // namespace

PageBundle::PageBundle(std::span<const std::byte> bytes) {
    Reader reader(bytes);
    if (Text(reader.Take(Magic.size())) != Magic) Damaged();
    const std::uint32_t count = reader.Number(4);
    struct Header {
        std::string_view path;
        std::uint32_t size;
        std::uint32_t storedSize;
        std::uint8_t method;
    };
    std::vector<Header> headers;
    for (std::uint32_t i = 0; i < count; ++i) {
        Header header;
        header.path = Text(reader.Take(reader.Number(2)));
        header.size = reader.Number(4);
        header.storedSize = reader.Number(4);
        header.method = static_cast<std::uint8_t>(reader.Number(1));
        const bool known =
            header.method == Zlib || (header.method == Stored && header.storedSize == header.size);
        const bool named = std::any_of(headers.begin(), headers.end(),
                                       [&](const Header& h) { return h.path == header.path; });
        // zlib counts in uInt, 32 bits on every platform we build for.
        if (!known || named || header.storedSize > std::numeric_limits<uInt>::max()) Damaged();
        headers.push_back(header);
    }
    for (const Header& header : headers) {
        entries_.push_back(
            {header.path, header.size, reader.Take(header.storedSize), header.method == Zlib});
    }
    if (!reader.Rest().empty()) Damaged();
}

std::optional<std::vector<std::byte>> PageBundle::Find(std::string_view path) const {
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
