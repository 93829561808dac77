/*
 * Builds player files in memory, along with the pieces they consist of. BundledPlayerFile runs
 * through the other builders: ZipOf turns the description and the files into one archive, ItemArea
 * lines up that archive and the encoded settings, and PlayerFileWithItems puts the result between
 * stub and movie. CentralDirectoryOffset goes the other way and reads a number back out of a
 * finished archive.
 */
#include "bundled_player_file.hpp"

#include "movie/carried_bundle.hpp"
#include "movie/movie_trailer.hpp"
#include "movie/player_file_items.hpp"
#include "movie/zip_writer.hpp"
#include "support/player_file.hpp"
#include "support/test_files.hpp"

namespace vorlenta::test {

std::vector<std::byte> ZipOf(
    const std::vector<std::pair<std::string, std::vector<std::byte>>>& files) {
    std::vector<std::byte> zip;
    ZipWriter writer([&zip](std::span<const std::byte> bytes) {
        zip.insert(zip.end(), bytes.begin(), bytes.end());
    });
    for (const auto& [name, content] : files) writer.Add(name, content);
    writer.Finish();
    return zip;
}

std::size_t CentralDirectoryOffset(std::span<const std::byte> zip) {
    std::size_t offset = 0;
    // The offset is the four little-endian bytes before the two-byte comment length that ends the
    // archive, taken highest first: 10 02 00 00 gives 0x210. This holds only for an archive
    // without a comment.
    for (int i = 3; i >= 0; --i) {
        offset = offset << 8 | std::to_integer<std::size_t>(zip[zip.size() - 6 + i]);
    }
    return offset;
}

std::vector<std::byte> ItemArea(
    const std::vector<std::pair<std::string, std::vector<std::byte>>>& items) {
    std::vector<std::byte> area;
    for (const auto& [kind, bytes] : items) {
        area.insert(area.end(), bytes.begin(), bytes.end());
        const auto trailer = ItemTrailer(kind, static_cast<std::uint32_t>(bytes.size()));
        area.insert(area.end(), trailer.begin(), trailer.end());
    }
    // The size is taken before this trailer is appended, so it counts the items and their own
    // trailers but not the closing one.
    const auto trailer = ItemAreaTrailer(static_cast<std::uint32_t>(area.size()));
    area.insert(area.end(), trailer.begin(), trailer.end());
    return area;
}

std::vector<std::byte> PlayerFileWithItems(std::span<const std::byte> stub,
                                           std::span<const std::byte> items,
                                           std::span<const std::byte> movie) {
    return PlayerFile(Concat({stub, items}), movie);
}

std::vector<std::byte> BundledPlayerFile(
    std::span<const std::byte> movie, const PackedSettings& settings,
    const std::vector<std::pair<std::string, std::vector<std::byte>>>& files) {
    std::vector<std::pair<std::string, std::vector<std::byte>>> zipped = {
        {std::string(DescriptionName),
         Bytes("[bundle]\nname = \"Game\"\nurl = \"file:///" + settings.movieName + "\"\n")}};
    for (const auto& [name, content] : files) {
        zipped.emplace_back(std::string(ContentFolder) + name, content);
    }
    return PlayerFileWithItems(
        StandInStub(),
        ItemArea({{std::string(BundleItemKind), ZipOf(zipped)},
                  {std::string(SettingsItemKind), EncodePackedSettings(settings)}}),
        movie);
}

}  // namespace vorlenta::test
