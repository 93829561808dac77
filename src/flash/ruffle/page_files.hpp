#pragma once

#include <string_view>

namespace vorlenta {

// Page paths are plain names below the page's folder; anything that could climb out of it or
// name something odd is refused before it is looked up.
bool IsPlainPagePath(std::string_view path);

// The content type a page file or a file of the movie's is served with, by its extension in any
// case.
const char* MimeTypeOf(std::string_view path);

inline constexpr const char* MovieContentType = "application/x-shockwave-flash";

}  // namespace vorlenta
