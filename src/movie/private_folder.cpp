/*
 * Makes and recognises private folder names from one shared prefix and digit count, so that each
 * name made here is also recognised here.
 */
#include "movie/private_folder.hpp"

#include <algorithm>

#include "movie/random_name.hpp"

namespace vorlenta {
namespace {

constexpr std::size_t FolderNameDigits = 16;

}  // namespace

// Exactly 25 characters pass: 9 of prefix and 16 digits in the lowercase alphabet that
// RandomHexDigits writes.
bool IsPrivateFolderName(std::string_view name) {
    if (!name.starts_with(PrivateFolderPrefix)) return false;
    const std::string_view digits = name.substr(PrivateFolderPrefix.size());
    return digits.size() == FolderNameDigits &&
           std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

NativePath NewPrivateFolderPath(const NativePath& temporaryFolder) {
    NativePath name = AsciiPath(PrivateFolderPrefix);
    name += RandomHexDigits(FolderNameDigits);
    return JoinPath(temporaryFolder, name);
}

}  // namespace vorlenta
