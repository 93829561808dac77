#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vorlenta::test {

enum class PeKind { Pe32, Pe32Plus };

// Where the fixture's header fields lie, so that a test can damage them.
struct PeFields {
    std::size_t peHeader;            // "PE\0\0"; e_lfanew holds this
    std::size_t optionalHeaderSize;  // SizeOfOptionalHeader in the COFF header
    std::size_t magic;
    std::size_t checkSum;
    std::size_t entryCount;     // NumberOfRvaAndSizes
    std::size_t securityEntry;  // data directory entry 4: file offset, then size
    std::size_t headerEnd;
};
PeFields FieldsOf(PeKind kind);

// The headers of a PE image (DOS header, "PE\0\0", COFF header, optional header with all 16 data
// directory entries empty), then `body`: all that the readers of the signature look at.
std::vector<std::byte> PeFile(PeKind kind, std::span<const std::byte> body);

// `file` signed as a signing tool signs it: zero bytes up to a multiple of 8, then a certificate
// table of `tableSize` bytes named by the security entry, and a CheckSum over the whole.
std::vector<std::byte> Signed(PeKind kind, std::vector<std::byte> file,
                              std::uint32_t tableSize = 64);

std::uint32_t Get32(std::span<const std::byte> bytes, std::size_t at);
void Put32(std::vector<std::byte>& bytes, std::size_t at, std::uint32_t value);

}  // namespace vorlenta::test
