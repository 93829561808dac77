#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlenta {

// The bytes that the page's encodeURIComponent encoded; nothing for a broken escape or a bare
// space, which it never leaves.
std::optional<std::string> PercentDecoded(std::string_view text);

// The bytes as encodeURIComponent encodes UTF-8: every byte but a letter, a digit and
// -_.!~*'() as %XX. The text is safe in any quoted script string.
std::string PercentEncoded(std::string_view bytes);

}  // namespace vorlenta
