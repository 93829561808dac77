#pragma once

#include "movie/native_path.hpp"

namespace vorlenta {

// True when a file or folder is at `path`; one that cannot be looked at counts as missing.
bool FileExists(const NativePath& path) noexcept;

}  // namespace vorlenta
