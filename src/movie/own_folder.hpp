#pragma once

#include "movie/native_path.hpp"

namespace vorlenta {

// Makes `folder` and every folder above it that is missing, with the user's own rights (0700 on
// POSIX); one that is there already stays as it is. Throws Failure ("cannot write
// FOLDER: ...") when it cannot.
void MakeOwnFolder(const NativePath& folder);

// Renames `from` to `to` unless something is at `to` already; false when it is, or when the rename
// fails.
bool RenameWithoutReplacing(const NativePath& from, const NativePath& to) noexcept;

}  // namespace vorlenta
