#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bundle_description.hpp"

namespace vorlenta::pack {

// A file of the content a player file is to carry.
struct ContentFile {
    std::string name;  // its path under content/
    std::uint64_t size = 0;
    std::filesystem::path path;  // where it is on disk; empty for a file inside a .ruf archive
    std::function<std::vector<std::byte>()> read;
};

// A bundle to pack, checked: its description as the maker wrote it and as it reads, and its
// files in the order of their names' bytes, the movie among them.
struct BundleInput {
    std::string description;
    BundleDescription parsed;
    std::vector<ContentFile> files;

    const ContentFile& Movie() const;
};

// A Ruffle bundle: a folder, or a zip archive (.ruf), holding ruffle-bundle.toml and content/.
// Files beside those two are left out, as Ruffle leaves them. Throws BundleError naming the
// fault (see ParseBundleDescription and CheckBundleListing), or when bundle.url names a file the
// content does not hold; a link or anything but a regular file or folder in the content is
// refused too, since it could carry the maker's other files into the player file.
BundleInput ReadBundle(const std::filesystem::path& bundle);

// The folder `content` as a bundle's content, with `movie` as its movie: at its place in the
// folder when it lies inside, else beside the content's files under its own name.
BundleInput ReadContentFolder(const std::filesystem::path& content,
                              const std::filesystem::path& movie);

}  // namespace vorlenta::pack
