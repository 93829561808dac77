#pragma once

#include <string>
#include <string_view>

namespace vorlenta {

// The player speaks UTF-8; the wide Windows functions, COM and the web engine take UTF-16.
// Converted by Windows itself: the C++ library's conversions go through its locales, which would
// make up most of a stub.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace vorlenta
