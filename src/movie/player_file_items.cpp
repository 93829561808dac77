/*
 * Finds the items a player file carries before its movie, and builds the trailers that mark them.
 * The search runs backwards, from the movie's offset to the area's trailer and then from item to
 * item. Each length is checked against the space left before it is subtracted, so no offset wraps
 * or falls before the area.
 */
#include "movie/player_file_items.hpp"

#include <algorithm>
#include <string>

#include "movie/file_error.hpp"
#include "movie/input_file.hpp"
#include "movie/little_endian_reader.hpp"

namespace vorlenta {
namespace {

constexpr std::size_t LeaderSize = 8;

// The length goes lowest byte first, so 258 (0x0102) becomes 02 01 00 00. The kind must have at
// least four characters, as kind[i] is not checked.
std::array<std::byte, ItemTrailerSize> Trailer(std::uint32_t length, std::string_view kind) {
    std::array<std::byte, ItemTrailerSize> trailer{};
    for (std::size_t i = 0; i < 4; ++i) {
        trailer[i] = static_cast<std::byte>(length >> (8 * i));
        trailer[4 + i] = static_cast<std::byte>(kind[i]);
    }
    return trailer;
}

// Returns the constant and not the text, which points into the caller's trailer buffer and changes
// with the next read.
std::string_view KindOf(std::span<const std::byte, 4> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (const std::string_view known : {BundleItemKind, SettingsItemKind, IconItemKind}) {
        if (text == known) return known;
    }
    return {};
}

}  // namespace

std::optional<ItemArea> LocateItemArea(InputFile& file, const MovieLocation& movie) {
    // Below 16 bytes the subtractions that follow would wrap.
    if (movie.offset < LeaderSize + ItemTrailerSize) return std::nullopt;
    const std::uint64_t areaEnd = movie.offset - LeaderSize;
    std::array<std::byte, ItemTrailerSize> trailer{};
    file.ReadAt(areaEnd - trailer.size(), trailer);
    if (!std::equal(ItemsMarker.begin(), ItemsMarker.end(), trailer.begin() + 4,
                    [](char c, std::byte b) { return static_cast<std::byte>(c) == b; })) {
        return std::nullopt;
    }
    const std::string fileName = DisplayPath(file.Path());
    const std::uint32_t itemsLength = *LittleEndianReader(trailer).U32();
    const std::uint64_t itemsEnd = areaEnd - trailer.size();
    if (itemsLength > itemsEnd) {
        ThrowDamagedPlayerFile(fileName, "the length of the items before the movie (" +
                                             std::to_string(itemsLength) +
                                             ") does not fit the file");
    }
    // With the movie at 1000, areaEnd is 992 and itemsEnd 984; an itemsLength of 200 gives offset
    // 784 and length 208.
    ItemArea area{itemsEnd - itemsLength, areaEnd - (itemsEnd - itemsLength), {}};
    // In that example a last item of 50 bytes has its trailer at 976 and its bytes at 926, where
    // the item before it ends. Even an empty item moves the end back 8 bytes, so the loop
    // finishes.
    for (std::uint64_t end = itemsEnd; end > area.offset;) {
        if (end - area.offset < ItemTrailerSize) {
            ThrowDamagedPlayerFile(fileName, "an item before the movie is cut short");
        }
        file.ReadAt(end - trailer.size(), trailer);
        const std::uint32_t length = *LittleEndianReader(trailer).U32();
        const std::uint64_t itemEnd = end - trailer.size();
        if (length > itemEnd - area.offset) {
            ThrowDamagedPlayerFile(fileName, "an item before the movie is longer than the items");
        }
        const PlayerFileItem item{KindOf(std::span(trailer).last<4>()), itemEnd - length, length};
        // Unknown kinds share the empty name, so they may repeat.
        if (!item.kind.empty() &&
            std::any_of(area.items.begin(), area.items.end(),
                        [&](const PlayerFileItem& other) { return other.kind == item.kind; })) {
            ThrowDamagedPlayerFile(fileName,
                                   "it carries two items of the kind " + std::string(item.kind));
        }
        // Items are met last first, so each goes to the front.
        area.items.insert(area.items.begin(), item);
        end = item.offset;
    }
    return area;
}

std::array<std::byte, ItemTrailerSize> ItemTrailer(std::string_view kind, std::uint32_t length) {
    return Trailer(length, kind);
}

std::array<std::byte, ItemTrailerSize> ItemAreaTrailer(std::uint32_t length) {
    return Trailer(length, ItemsMarker);
}

}  // namespace vorlenta
