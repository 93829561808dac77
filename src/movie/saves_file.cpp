/*
 * Converts saved entries to and from one block of bytes: magic, format number, entry count, the
 * entries, and a CRC-32 of all that precedes it. Numbers are 32-bit little-endian, and each key
 * and value follows its own length. Decoding checks the checksum before it reads a field, and
 * gives either the whole set or nothing.
 */
#include "movie/saves_file.hpp"

#include <algorithm>
#include <array>

#include "movie/crc32.hpp"
#include "movie/little_endian_reader.hpp"

namespace vorlenta {
namespace {

constexpr std::array<std::byte, 4> Magic{std::byte{'V'}, std::byte{'S'}, std::byte{'A'},
                                         std::byte{'V'}};
constexpr std::uint32_t Format = 1;

void AppendU32(std::vector<std::byte>& bytes, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::byte>(value >> shift));
    }
}

void AppendText(std::vector<std::byte>& bytes, std::string_view text) {
    AppendU32(bytes, static_cast<std::uint32_t>(text.size()));
    for (const char c : text) {
        bytes.push_back(static_cast<std::byte>(c));
    }
}

std::optional<std::string> ReadText(LittleEndianReader& reader) {
    const std::optional<std::uint32_t> length = reader.U32();
    if (!length) return std::nullopt;
    const std::optional<std::span<const std::byte>> bytes = reader.Bytes(*length);
    if (!bytes) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

}  // namespace

// The 8 is the two 32-bit lengths: key "ab" with value "xyz" takes 2 + 3 + 8 = 13 bytes.
std::uint64_t SavedEntrySize(std::string_view key, std::string_view value) {
    return key.size() + value.size() + 8;
}

std::vector<std::byte> EncodeSaves(const SavedEntries& entries) {
    std::vector<std::byte> bytes(Magic.begin(), Magic.end());
    AppendU32(bytes, Format);
    AppendU32(bytes, static_cast<std::uint32_t>(entries.size()));
    for (const auto& [key, value] : entries) {
        AppendText(bytes, key);
        AppendText(bytes, value);
    }
    // The checksum is computed before its own bytes are appended, so it does not cover itself.
    // With no entries the result is 16 bytes long.
    AppendU32(bytes, Crc32(bytes));
    return bytes;
}

std::optional<SavedEntries> DecodeSaves(std::span<const std::byte> bytes) {
    // This must come first: for fewer than 4 bytes the subtraction below would wrap.
    if (bytes.size() < SavesFileFraming) return std::nullopt;
    const std::span<const std::byte> covered = bytes.first(bytes.size() - 4);
    LittleEndianReader checksum(bytes, covered.size());
    // A checksum that could not be read compares unequal too.
    if (checksum.U32() != Crc32(covered)) return std::nullopt;

    LittleEndianReader reader(covered);
    const std::optional<std::span<const std::byte>> magic = reader.Bytes(Magic.size());
    if (!std::equal(magic->begin(), magic->end(), Magic.begin()) || reader.U32() != Format) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> count = reader.U32();
    SavedEntries entries;
    // The count reserves no memory, so one that is too large simply fails at the first entry that
    // is not there.
    for (std::uint32_t i = 0; i < *count; ++i) {
        std::optional<std::string> key = ReadText(reader);
        // The value is read only after its key, so one test of the value covers both.
        std::optional<std::string> value = key ? ReadText(reader) : std::nullopt;
        if (!value) return std::nullopt;
        // Written from a map, so a key twice is damage.
        if (!entries.emplace(std::move(*key), std::move(*value)).second) return std::nullopt;
    }
    // Bytes left after the last entry mean that the count and the content disagree.
    if (!reader.Rest().empty()) return std::nullopt;
    return entries;
}

}  // namespace vorlenta
