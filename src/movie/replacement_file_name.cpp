#include "movie/random_name.hpp"
#include "movie/replacement_file.hpp"

namespace vorlenta {

NativePath PartialPathFor(const NativePath& target) {
    // Only the start of the target's name: with the suffix added, a target of the longest name the
    // file system takes would give a partial name it refuses.
    constexpr std::size_t KeptNameLength = 32;
    NativePath name = AsciiPath(".");
    name += FileName(target).substr(0, KeptNameLength);
    name += AsciiPath(".");
    name += RandomHexDigits(16);
    name += AsciiPath(".part");
    return JoinPath(ParentPath(target), name);
}

}  // namespace vorlenta
