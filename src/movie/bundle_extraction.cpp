#include "movie/bundle_extraction.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "movie/file_error.hpp"
#include "movie/own_folder.hpp"
#include "movie/replacement_file.hpp"

namespace vorlenta {
namespace {

// `path`, '/'-separated as a bundle names its files, below `folder` in the system's own form; the
// bundle's names hold no separator of Windows' own.
NativePath PathBelow(const NativePath& folder, std::string_view path) {
    NativePath below = PathFromUtf8(path);
    std::replace(below.begin(), below.end(), NativePath::value_type{'/'},
                 std::filesystem::path::preferred_separator);
    return JoinPath(folder, below);
}

}  // namespace

void ExtractBundleContent(const CarriedBundle& bundle, const NativePath& folder) {
    MakeOwnFolder(folder);
    for (const BundleEntry& entry : bundle.Entries()) {
        const NativePath target = PathBelow(folder, entry.name);
        MakeOwnFolder(ParentPath(target));
        const std::optional<std::vector<std::byte>> bytes = bundle.Read(entry.name);
        // The listing names it, so a file the bundle cannot give is damage, as anywhere else.
        if (!bytes) ThrowFileError("write", target, "the bundle does not hold it");
        ReplacementFile file(target, FileAccess::OwnerOnly);
        file.Write(*bytes);
        file.Commit();
    }
}

NativePath MovieFolderIn(const NativePath& folder, std::string_view movieName) {
    const std::size_t slash = movieName.rfind('/');
    return slash == std::string_view::npos ? folder : PathBelow(folder, movieName.substr(0, slash));
}

}  // namespace vorlenta
