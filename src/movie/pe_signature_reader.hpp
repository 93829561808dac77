#pragma once

// How the readers of a PE file's signature find it, over any way of reading the file: one
// function that reads `buffer.size()` bytes at an offset. Each reader's own file instantiates
// what it needs, so that a player reading its own file carries no reader of memory.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "movie/certificate_table.hpp"
#include "movie/input_file.hpp"
#include "movie/little_endian_reader.hpp"

namespace vorlenta::pe_signature {

// The parts of the PE format read here (offsets in bytes).
constexpr std::size_t DosHeaderSize = 64;
constexpr std::size_t PeHeaderOffsetField = 0x3C;  // e_lfanew
constexpr std::array<std::byte, 4> PeSignature = {std::byte{'P'}, std::byte{'E'}, std::byte{0},
                                                  std::byte{0}};
constexpr std::size_t CoffHeaderSize = 20;
constexpr std::size_t OptionalHeaderSizeField = 16;  // in the COFF header
constexpr std::size_t OptionalHeaderStart = PeSignature.size() + CoffHeaderSize;
constexpr std::size_t CheckSumField = 64;  // in the optional header, PE32 and PE32+ alike
constexpr std::uint16_t Pe32Magic = 0x10B;
constexpr std::uint16_t Pe32PlusMagic = 0x20B;
constexpr std::size_t SecurityEntryIndex = 4;
constexpr std::size_t DirectoryEntrySize = 8;
// Enough of the PE header for the security entry of a PE32+ image, the longer of the two.
constexpr std::size_t PeHeaderReadSize =
    OptionalHeaderStart + 112 + (SecurityEntryIndex + 1) * DirectoryEntrySize;
// WIN_CERTIFICATE: dwLength, wRevision, wCertificateType, then the certificate.
constexpr std::uint64_t CertificateHeaderSize = 8;
constexpr std::uint64_t TableAlignment = 8;

// Where the optional header puts the data directory and its entry count.
struct OptionalHeaderLayout {
    std::size_t entryCountField;
    std::size_t directory;
};

inline std::optional<OptionalHeaderLayout> LayoutOf(std::uint16_t magic) {
    if (magic == Pe32Magic) return OptionalHeaderLayout{92, 96};
    if (magic == Pe32PlusMagic) return OptionalHeaderLayout{108, 112};
    return std::nullopt;
}

// Reads `buffer.size()` bytes at `offset` and returns them, or what the file has there when it
// ends sooner.
template <class ReadAt>
std::span<const std::byte> ReadUpTo(std::uint64_t fileSize, std::uint64_t offset,
                                    std::span<std::byte> buffer, ReadAt&& readAt) {
    if (offset >= fileSize) return {};
    const auto got = buffer.first(
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), fileSize - offset)));
    readAt(offset, got);
    return got;
}

// The security entry, and where the optional header that holds it ends.
struct HeaderEntry {
    SecurityEntry entry;
    std::uint64_t headerEnd = 0;
};

template <class ReadAt>
std::optional<HeaderEntry> FindEntry(std::uint64_t fileSize, ReadAt&& readAt) {
    std::array<std::byte, DosHeaderSize> dosBuffer{};
    const auto dos = ReadUpTo(fileSize, 0, dosBuffer, readAt);
    if (LittleEndianReader(dos).U16() != 0x5A4D) return std::nullopt;  // "MZ"
    const auto peOffset = LittleEndianReader(dos, PeHeaderOffsetField).U32();
    if (!peOffset) return std::nullopt;

    std::array<std::byte, PeHeaderReadSize> peBuffer{};
    const auto peBytes = ReadUpTo(fileSize, *peOffset, peBuffer, readAt);
    if (peBytes.size() < PeSignature.size() ||
        !std::equal(PeSignature.begin(), PeSignature.end(), peBytes.begin())) {
        return std::nullopt;
    }
    const auto optionalHeaderSize =
        LittleEndianReader(peBytes, PeSignature.size() + OptionalHeaderSizeField).U16();
    const auto magic = LittleEndianReader(peBytes, OptionalHeaderStart).U16();
    if (!optionalHeaderSize || !magic) return std::nullopt;
    const auto layout = LayoutOf(*magic);
    if (!layout) return std::nullopt;
    const std::size_t entry = layout->directory + SecurityEntryIndex * DirectoryEntrySize;
    const auto entryCount =
        LittleEndianReader(peBytes, OptionalHeaderStart + layout->entryCountField).U32();
    if (!entryCount || *entryCount <= SecurityEntryIndex ||
        *optionalHeaderSize < entry + DirectoryEntrySize) {
        return std::nullopt;
    }
    LittleEndianReader securityEntry(peBytes, OptionalHeaderStart + entry);
    const auto tableOffset = securityEntry.U32();
    const auto tableSize = securityEntry.U32();
    if (!tableOffset || !tableSize) return std::nullopt;
    return HeaderEntry{
        .entry =
            SecurityEntry{
                .directoryEntryOffset = *peOffset + OptionalHeaderStart + entry,
                .checkSumOffset = *peOffset + OptionalHeaderStart + CheckSumField,
                .tableOffset = *tableOffset,
                .tableSize = *tableSize,
            },
        .headerEnd = *peOffset + OptionalHeaderStart + *optionalHeaderSize,
    };
}

template <class ReadAt>
std::optional<CertificateTable> Find(std::uint64_t fileSize, ReadAt&& readAt) {
    const auto found = FindEntry(fileSize, readAt);
    if (!found) return std::nullopt;
    const SecurityEntry* entry = &found->entry;
    // The table follows the optional header and lies wholly inside the file.
    if (entry->tableSize < CertificateHeaderSize || entry->tableOffset < found->headerEnd ||
        entry->tableOffset > fileSize || fileSize - entry->tableOffset < entry->tableSize) {
        return std::nullopt;
    }
    return CertificateTable{
        .offset = entry->tableOffset,
        .size = entry->tableSize,
        .directoryEntryOffset = entry->directoryEntryOffset,
        .checkSumOffset = entry->checkSumOffset,
    };
}

template <class ReadAt>
std::uint64_t EndBefore(std::uint64_t fileSize, ReadAt&& readAt) {
    const auto table = Find(fileSize, readAt);
    if (!table || table->End() != fileSize) return fileSize;
    std::uint64_t end = table->offset;
    // A table that is not aligned had no padding put before it.
    if (end % TableAlignment != 0) return end;
    std::array<std::byte, TableAlignment - 1> before{};
    const auto padding = std::span(before).last(
        static_cast<std::size_t>(std::min<std::uint64_t>(before.size(), end)));
    readAt(end - padding.size(), padding);
    for (auto byte = padding.rbegin(); byte != padding.rend() && *byte == std::byte{0}; ++byte) {
        --end;
    }
    return end;
}

// Reading an open file.
inline auto FileReader(InputFile& file) {
    return
        [&file](std::uint64_t offset, std::span<std::byte> buffer) { file.ReadAt(offset, buffer); };
}

}  // namespace vorlenta::pe_signature
