#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vorlenta {

// The CRC-32 a zip archive gives each file (the polynomial of ISO 3309, reflected), carried on from
// `crc`, 0 for the first bytes. The Windows stubs' zlib is its inflater alone, without zlib's own.
std::uint32_t Crc32(std::span<const std::byte> bytes, std::uint32_t crc = 0);

}  // namespace vorlenta
