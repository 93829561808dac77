#pragma once

#include "movie/native_path.hpp"

namespace vorlenta {

// True when a file or folder is at `path`; one that cannot be looked at counts as missing.
bool FileExists(const NativePath& path) noexcept;

// Deletes the file at `path`; false when it is not there or cannot be deleted (on Windows, while
// another program holds it open).
bool RemoveFile(const NativePath& path) noexcept;

}  // namespace vorlenta
