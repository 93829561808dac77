#pragma once

#include <string>
#include <string_view>

namespace vorlenta {

// The controller speaks UTF-8; the wide Windows functions take UTF-16.
std::wstring WideFromUtf8(std::string_view text);

}  // namespace vorlenta
