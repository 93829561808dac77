#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vorlenta {

// Reads little-endian numbers and runs of bytes one after another from bytes read out of a file,
// never past their end: a read that does not fit gives nothing and leaves the reader where it was.
class LittleEndianReader {
public:
    // Starts at `offset`; at or past the end, every read gives nothing.
    explicit LittleEndianReader(std::span<const std::byte> bytes, std::size_t offset = 0)
        : rest_(offset < bytes.size() ? bytes.subspan(offset) : std::span<const std::byte>{}) {}

    std::optional<std::span<const std::byte>> Bytes(std::size_t count) {
        if (count > rest_.size()) return std::nullopt;
        const std::span<const std::byte> taken = rest_.first(count);
        rest_ = rest_.subspan(count);
        return taken;
    }
    std::optional<std::uint8_t> U8() { return Number<std::uint8_t>(); }
    std::optional<std::uint16_t> U16() { return Number<std::uint16_t>(); }
    std::optional<std::uint32_t> U32() { return Number<std::uint32_t>(); }

    std::span<const std::byte> Rest() const { return rest_; }

private:
    template <class Unsigned>
    std::optional<Unsigned> Number() {
        if (rest_.size() < sizeof(Unsigned)) return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = sizeof(Unsigned); i-- > 0;) {
            value = value << 8 | std::to_integer<std::uint32_t>(rest_[i]);
        }
        rest_ = rest_.subspan(sizeof(Unsigned));
        return static_cast<Unsigned>(value);
    }

    std::span<const std::byte> rest_;
};

}  // namespace vorlenta
