#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "movie/movie_trailer.hpp"

namespace vorlenta {

// What a player file may carry besides its movie lies between the stub and the movie's leading
// fields, where a player that reads only the movie never looks:
//   item, item, ..., the items' length A (32-bit little-endian), "VLIT"
// and each item is its bytes, their length (32-bit), and its four-letter kind. Both are read from
// their end, so that the packer writes each item's bytes before it knows their length.
inline constexpr std::string_view ItemsMarker = "VLIT";
inline constexpr std::size_t ItemTrailerSize = 8;

// The kinds the player reads; it passes over any other.
inline constexpr std::string_view BundleItemKind = "BNDL";    // the content, a zip archive
inline constexpr std::string_view SettingsItemKind = "OPTS";  // PackedSettings
inline constexpr std::string_view IconItemKind = "ICON";      // the window's icon, ICO or PNG

struct PlayerFileItem {
    std::string_view kind;  // one of the kinds above, or "" for a kind the player does not know
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

struct ItemArea {
    std::uint64_t offset = 0;           // where the first item starts
    std::uint64_t length = 0;           // up to the movie's leading fields, trailer and all
    std::vector<PlayerFileItem> items;  // in the file's order
};

class InputFile;

// The items of a player file whose movie lies at `movie`; nullopt when it carries none. Throws
// the damaged-file error when their lengths do not fit the file or a kind is given twice.
std::optional<ItemArea> LocateItemArea(InputFile& file, const MovieLocation& movie);

// The 8 bytes after an item of `length` bytes.
std::array<std::byte, ItemTrailerSize> ItemTrailer(std::string_view kind, std::uint32_t length);

// The 8 bytes that end the items, `length` bytes of them with their trailers.
std::array<std::byte, ItemTrailerSize> ItemAreaTrailer(std::uint32_t length);

}  // namespace vorlenta
