#pragma once

#include <memory>

#include "movie/content_source.hpp"
#include "movie/native_path.hpp"

namespace vorlenta {

// The files in `folder` and below it, as a movie beside its player file loads them: regular files
// only, each reached without leaving the folder, whether by "..", by a link that leads out or by
// a drive or device name. Throws, naming the folder, when it cannot be opened.
std::unique_ptr<ContentSource> OpenFolderContent(const NativePath& folder);

}  // namespace vorlenta
