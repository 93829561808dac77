/*
 * Gathers what a player file holds besides its movie into one PlayerFileContent. The movie is
 * located first, then the item area before it; if either is absent, the content is returned empty.
 * Settings are decoded during the walk over the items, but the bundle is opened only afterwards,
 * because it needs the movie name that the settings supply. The open file then passes to the
 * bundle.
 */
#include "movie/player_file_content.hpp"

#include "movie/file_error.hpp"
#include "movie/input_file.hpp"
#include "movie/packed_settings.hpp"
#include "movie/player_file_items.hpp"

namespace vorlenta {
namespace {

// Settings are a few names and values; more is damage, and is never allocated.
constexpr std::uint64_t LargestSettings = 16 << 20;

PackedSettings ReadSettings(InputFile& file, const PlayerFileItem& item) {
    const std::string fileName = DisplayPath(file.Path());
    if (item.length > LargestSettings) {
        ThrowDamagedPlayerFile(fileName, "its settings are larger than 16 MiB");
    }
    std::vector<std::byte> bytes(static_cast<std::size_t>(item.length));
    file.ReadAt(item.offset, bytes);
    auto settings = DecodePackedSettings(bytes);
    if (!settings) ThrowDamagedPlayerFile(fileName, "its settings cannot be read");
    return std::move(*settings);
}

}  // namespace

PlayerFileContent ReadPlayerFileContent(const NativePath& playerFile) {
    auto file = std::make_unique<InputFile>(playerFile);
    PlayerFileContent content;
    const auto movie = LocateEmbeddedMovie(*file);
    if (!movie) return content;
    const auto area = LocateItemArea(*file, *movie);
    if (!area) return content;
    const PlayerFileItem* bundleItem = nullptr;
    for (const PlayerFileItem& item : area->items) {
        if (item.kind == SettingsItemKind) {
            PackedSettings settings = ReadSettings(*file, item);
            content.movieName = std::move(settings.movieName);
            content.filesBeside = settings.filesBeside;
            content.settings = std::move(settings.engine);
        } else if (item.kind == BundleItemKind) {
            // Only remembered here, since the settings may come later in the file. The pointer
            // goes into area->items, which stays unchanged until the bundle is built.
            bundleItem = &item;
        }
    }
    const std::string fileName = DisplayPath(playerFile);
    // Both or neither: a bundle without a movie name is refused, and so is a name without a
    // bundle.
    if ((bundleItem != nullptr) != !content.movieName.empty()) {
        ThrowDamagedPlayerFile(fileName, bundleItem ? "its bundle names no movie"
                                                    : "its settings name a movie in no bundle");
    }
    if (bundleItem) {
        content.bundle = std::make_unique<CarriedBundle>(
            std::move(file), bundleItem->offset, bundleItem->length, *movie, content.movieName);
        content.entries = content.bundle->Entries();
    }
    return content;
}

}  // namespace vorlenta
