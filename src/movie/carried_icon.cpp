/*
 * Fetches a player file's icon by locating the embedded movie, then the item area found from it,
 * and reading the first item of the icon kind.
 */
#include "movie/carried_icon.hpp"

#include "movie/file_error.hpp"
#include "movie/input_file.hpp"
#include "movie/player_file_items.hpp"

namespace vorlenta {

std::optional<std::vector<std::byte>> ReadCarriedIcon(const NativePath& playerFile) {
    InputFile file(playerFile);
    const auto movie = LocateEmbeddedMovie(file);
    if (!movie) return std::nullopt;
    const auto area = LocateItemArea(file, *movie);
    if (!area) return std::nullopt;
    for (const PlayerFileItem& item : area->items) {
        if (item.kind != IconItemKind) continue;
        // The length is held against the limit before the buffer is sized by it; exactly 4 MiB
        // still passes.
        if (item.length > LargestCarriedIcon) {
            ThrowDamagedPlayerFile(DisplayPath(playerFile), "its icon is larger than 4 MiB");
        }
        std::vector<std::byte> icon(static_cast<std::size_t>(item.length));
        file.ReadAt(item.offset, icon);
        return icon;
    }
    return std::nullopt;
}

}  // namespace vorlenta
