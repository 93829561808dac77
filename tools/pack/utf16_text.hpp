#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlenta::pack {

// UTF-8 as UTF-16, for the text of Windows resources; nullopt when `text` is not UTF-8.
std::optional<std::u16string> Utf16FromUtf8(std::string_view text);

// The same, with each byte that is not part of a UTF-8 character taken as U+FFFD, as a file
// name of any bytes needs.
std::u16string Utf16FromAnyBytes(std::string_view text);

// UTF-16 as UTF-8, an unpaired surrogate as U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

}  // namespace vorlenta::pack
