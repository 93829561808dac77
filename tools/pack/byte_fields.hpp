#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vorlenta::pack {

// Little-endian fields of a buffer the packer builds or rewrites; the caller has checked that
// each lies inside it.
inline std::uint32_t GetLittle(std::span<const std::byte> bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = value << 8 | std::to_integer<std::uint32_t>(bytes[at + i]);
    return value;
}
inline std::uint16_t Get16(std::span<const std::byte> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(GetLittle(bytes, at, 2));
}
inline std::uint32_t Get32(std::span<const std::byte> bytes, std::size_t at) {
    return GetLittle(bytes, at, 4);
}

inline void PutLittle(std::span<std::byte> bytes, std::size_t at, std::uint32_t value,
                      std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) bytes[at + i] = std::byte(value >> (8 * i) & 0xFF);
}
inline void Put16(std::span<std::byte> bytes, std::size_t at, std::uint32_t value) {
    PutLittle(bytes, at, value, 2);
}
inline void Put32(std::span<std::byte> bytes, std::size_t at, std::uint32_t value) {
    PutLittle(bytes, at, value, 4);
}

// Appends zero bytes up to a multiple of `alignment`.
inline void PadTo(std::vector<std::byte>& bytes, std::size_t alignment) {
    bytes.resize((bytes.size() + alignment - 1) / alignment * alignment);
}

}  // namespace vorlenta::pack
