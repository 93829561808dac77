#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlenta {

// The BCP 47 tag of a POSIX locale name ("de_CH.UTF-8@euro" gives "de-CH"); none for "C",
// "POSIX" and names that carry no language. Ruffle refuses to start without a valid tag.
std::optional<std::string> LanguageTagOfLocale(std::string_view localeName);

}  // namespace vorlenta
