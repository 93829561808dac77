#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlenta {

// What a movie saved, by key, as the page's storage holds it: text, as UTF-8.
using SavedEntries = std::map<std::string, std::string, std::less<>>;

// The bytes of the file before its entries and after them.
inline constexpr std::uint64_t SavesFileFraming = 16;

// What an entry adds to its saves file: its key, its value and their two lengths. The page counts
// its entries against the cap the same way.
std::uint64_t SavedEntrySize(std::string_view key, std::string_view value);

// A saves file: "VSAV", the format (1), the number of entries, each entry as its key's length and
// key, its value's length and value, then the CRC-32 of everything before; every number 32-bit
// little-endian.
std::vector<std::byte> EncodeSaves(const SavedEntries& entries);

// The entries of a saves file; nothing when the bytes are not one, or are damaged.
std::optional<SavedEntries> DecodeSaves(std::span<const std::byte> bytes);

}  // namespace vorlenta
