/*
 * Computes a CRC-32 byte by byte through a table worked out at compile time.
 */
#include "movie/crc32.hpp"

#include <array>

namespace vorlenta {
namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < table.size(); ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320 ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> Table = MakeTable();

}  // namespace

std::uint32_t Crc32(std::span<const std::byte> bytes, std::uint32_t crc) {
    // Inverting here undoes the inversion of an earlier result, so Crc32(b, Crc32(a)) equals the
    // checksum of a followed by b.
    crc = ~crc;
    for (const std::byte byte : bytes) {
        crc = Table[(crc ^ std::to_integer<std::uint32_t>(byte)) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

}  // namespace vorlenta
