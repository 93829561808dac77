#include <random>

#include "movie/replacement_file.hpp"

namespace vorlenta {

std::filesystem::path PartialPathFor(const std::filesystem::path& target) {
    static constexpr char digits[] = "0123456789abcdef";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uint64_t bits = generator();
    std::filesystem::path::string_type suffix = {'.'};
    for (int i = 0; i < 16; ++i, bits >>= 4) {
        suffix += static_cast<std::filesystem::path::value_type>(digits[bits & 0xF]);
    }
    // Only the start of the target's name: with the suffix added, a target of the longest name the
    // file system takes would give a partial name it refuses.
    constexpr std::size_t KeptNameLength = 32;
    std::filesystem::path name = ".";
    name += target.filename().native().substr(0, KeptNameLength);
    name += suffix;
    name += ".part";
    return target.parent_path() / name;
}

}  // namespace vorlenta
