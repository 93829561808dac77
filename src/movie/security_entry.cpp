/*
 * Finds the signature's entry in an executable, and how many leading bytes its headers take, both
 * read through a FileReader over the open file.
 */
#include "movie/certificate_table.hpp"
#include "movie/input_file.hpp"
#include "movie/pe_signature_reader.hpp"

namespace vorlenta {

using namespace pe_signature;

std::optional<SecurityEntry> FindSecurityEntry(InputFile& file) {
    const auto found = FindEntry(file.Size(), FileReader(file));
    if (!found) return std::nullopt;
    return found->entry;
}

// A file too short for "MZ" gives nothing. The sum is made in 64 bits, so an offset near 4 GiB
// does not wrap.
std::optional<std::uint64_t> SignatureHeaderEnd(InputFile& file) {
    std::array<std::byte, DosHeaderSize> dosBuffer{};
    const auto dos = ReadUpTo(file.Size(), 0, dosBuffer, FileReader(file));
    if (LittleEndianReader(dos).U16() != 0x5A4D) return std::nullopt;  // "MZ"
    const auto peOffset = LittleEndianReader(dos, PeHeaderOffsetField).U32();
    if (!peOffset) return DosHeaderSize;
    return std::max<std::uint64_t>(DosHeaderSize, *peOffset + std::uint64_t{PeHeaderReadSize});
}

}  // namespace vorlenta
