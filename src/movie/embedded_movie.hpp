#pragma once

#include <string>
#include <string_view>

#include "movie/native_path.hpp"

namespace vorlenta {

// Copies the movie appended to the player file `sourcePath` to `targetPath`, replacing it
// atomically. Returns false, writing nothing, when the file carries no movie. Throws
// Failure naming the file when it cannot be read, is damaged, or the target cannot be
// written.
bool ExtractEmbeddedMovie(const NativePath& sourcePath, const NativePath& targetPath);

// The file name after the last '\' or ':', less its last four characters, whatever they are.
std::wstring WindowsMovieBaseName(std::wstring_view programPath);

// The whole file name after the last '/': POSIX programs carry no extension.
std::string PosixMovieBaseName(std::string_view programPath);

// The rule of the platform this is built for.
NativePath MovieBaseName(const NativePath& programPath);

// "Nabrix_" + baseName + ".swf"
NativePath TemporaryMovieName(const NativePath& baseName);

}  // namespace vorlenta
