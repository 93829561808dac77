#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vorlenta {

// The path as UTF-8, for messages: converting to the narrow code page could itself fail.
std::string DisplayPath(const std::filesystem::path& path);

// Throws std::runtime_error "cannot WHAT FILE: REASON", with REASON from the C library's errno.
[[noreturn]] void ThrowFileError(std::string_view what, const std::filesystem::path& path,
                                 int errorNumber);

// Throws std::runtime_error "cannot WHAT FILE: REASON".
[[noreturn]] void ThrowFileError(std::string_view what, const std::filesystem::path& path,
                                 std::string_view reason);

}  // namespace vorlenta
