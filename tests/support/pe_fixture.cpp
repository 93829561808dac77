/*
 * Builds the headers of a PE image in memory and, on request, appends a certificate table to it.
 * FieldsOf works out the header offsets for either kind, and PeFile and Signed both write through
 * them, so the two agree on the layout. Signed expects a file that PeFile made with the same kind,
 * since it patches header fields at that kind's offsets.
 */
#include "support/pe_fixture.hpp"

namespace vorlenta::test {
namespace {

constexpr std::size_t PeHeader = 0x40;
// Skips the 4-byte signature and the 20-byte COFF header, giving 0x58.
constexpr std::size_t OptionalHeader = PeHeader + 4 + 20;
constexpr std::uint32_t DirectoryEntries = 16;

void Put16(std::vector<std::byte>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::byte>(value & 0xFF);
    bytes[at + 1] = static_cast<std::byte>(value >> 8);
}

}  // namespace

// The fields before the data directories take 96 bytes in PE32 and 112 in PE32+; the entry count
// is the last 4 of them, and a directory entry has 8. For Pe32 the directories start at 184, so
// the count is at 180, the security entry at 216 and the end at 312.
PeFields FieldsOf(PeKind kind) {
    const std::size_t directory = kind == PeKind::Pe32 ? 96 : 112;
    return PeFields{
        .peHeader = PeHeader,
        .optionalHeaderSize = PeHeader + 4 + 16,
        .magic = OptionalHeader,
        .checkSum = OptionalHeader + 64,
        .entryCount = OptionalHeader + directory - 4,
        .securityEntry = OptionalHeader + directory + 4 * 8,
        .headerEnd = OptionalHeader + directory + DirectoryEntries * 8,
    };
}

std::uint32_t Get32(std::span<const std::byte> bytes, std::size_t at) {
    std::uint32_t value = 0;
    // Starts at the highest byte and shifts it up, so the result is little-endian on any host. The
    // caller makes sure that four bytes exist at `at`.
    for (std::size_t i = 4; i-- > 0;)
        value = value << 8 | std::to_integer<std::uint32_t>(bytes[at + i]);
    return value;
}

void Put32(std::vector<std::byte>& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::byte>(value >> (8 * i));
}

std::vector<std::byte> PeFile(PeKind kind, std::span<const std::byte> body) {
    const PeFields fields = FieldsOf(kind);
    // Zero-filled, so header fields not set below, the directory entries among them, read as 0.
    std::vector<std::byte> file(fields.headerEnd);
    file[0] = std::byte{'M'};
    file[1] = std::byte{'Z'};
    Put32(file, 0x3C, static_cast<std::uint32_t>(fields.peHeader));
    file[fields.peHeader] = std::byte{'P'};
    file[fields.peHeader + 1] = std::byte{'E'};
    Put16(file, fields.peHeader + 4, kind == PeKind::Pe32 ? 0x14C : 0x8664);  // Machine
    // 224 bytes for Pe32 and 240 for Pe32Plus, directories included.
    Put16(file, fields.optionalHeaderSize,
          static_cast<std::uint16_t>(fields.headerEnd - OptionalHeader));
    Put16(file, fields.peHeader + 4 + 18, 0x0102);  // Characteristics: an executable image
    Put16(file, fields.magic, kind == PeKind::Pe32 ? 0x10B : 0x20B);
    Put32(file, fields.entryCount, DirectoryEntries);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

std::vector<std::byte> Signed(PeKind kind, std::vector<std::byte> file, std::uint32_t tableSize) {
    const PeFields fields = FieldsOf(kind);
    // Rounds up to a multiple of 8: 317 bytes become 320, and 320 stay 320.
    file.resize((file.size() + 7) / 8 * 8);
    const auto offset = static_cast<std::uint32_t>(file.size());
    // WIN_CERTIFICATE: dwLength, wRevision 2.0, wCertificateType PKCS#7, then the certificate.
    file.resize(file.size() + tableSize, std::byte{0x30});
    // The length counts its own 8-byte header too, so `tableSize` has to be at least 8.
    Put32(file, offset, tableSize);
    Put16(file, offset + 4, 0x0200);
    Put16(file, offset + 6, 0x0002);
    Put32(file, fields.securityEntry, offset);
    Put32(file, fields.securityEntry + 4, tableSize);
    Put32(file, fields.checkSum, 0x0002F00D);
    return file;
}

}  // namespace vorlenta::test
