#include "movie/random_name.hpp"
#include "movie/replacement_file.hpp"

namespace vorlenta {

std::filesystem::path PartialPathFor(const std::filesystem::path& target) {
    // Only the start of the target's name: with the suffix added, a target of the longest name the
    // file system takes would give a partial name it refuses.
    constexpr std::size_t KeptNameLength = 32;
    std::filesystem::path name = ".";
    name += target.filename().native().substr(0, KeptNameLength);
    name += ".";
    name += RandomHexDigits(16);
    name += ".part";
    return target.parent_path() / name;
}

}  // namespace vorlenta
