#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vorlenta::pack {

// A path from the UTF-8 text of an argument. On Windows a path made from a plain narrow string
// would be read in the code page of the C++ locale, which cannot name every file.
inline std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The path as the UTF-8 text an argument gives it.
inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace vorlenta::pack
