#pragma once

#include <string_view>

namespace vorlenta {

// Where the page finds the movie it plays; every other path names one of the page's own files.
inline constexpr std::string_view MoviePathOnPage = "/movie.swf";

// Page paths are plain names below the page's folder; anything that could climb out of it or
// name something odd is refused before it is looked up.
bool IsPlainPagePath(std::string_view path);

// The content type a page file is served with, by its extension.
const char* MimeTypeOf(std::string_view path);

}  // namespace vorlenta
