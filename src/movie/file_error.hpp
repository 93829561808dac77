#pragma once

#include <string>
#include <string_view>

#include "movie/native_path.hpp"

namespace vorlenta {

// The path as UTF-8, for messages: converting to the narrow code page could itself fail. Each
// system's file layer converts it itself.
std::string DisplayPath(const NativePath& path);

// A path from UTF-8 text, as names inside a bundle are written. Each system's file layer converts
// it itself.
NativePath PathFromUtf8(std::string_view utf8);

// Throws Failure "cannot WHAT FILE: REASON", with REASON from the C library's errno.
[[noreturn]] void ThrowFileError(std::string_view what, const NativePath& path, int errorNumber);

// Throws Failure "cannot WHAT FILE: REASON".
[[noreturn]] void ThrowFileError(std::string_view what, const NativePath& path,
                                 std::string_view reason);

}  // namespace vorlenta
