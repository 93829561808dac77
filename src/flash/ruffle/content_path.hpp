#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlenta {

// The path below the content root that a request's still percent-encoded path names, '/'-separated
// and decoded; none for a path that could name anything outside the root or anything odd: an
// empty, "." or ".." part, encoded or not, or a part whose decoded bytes hold a separator ('/' or
// '\'), a NUL or another control character, or a broken escape.
std::optional<std::string> DecodedContentPath(std::string_view encoded);

// `path`, '/'-separated, with every byte of each part that is not unreserved percent-encoded, as
// encodeURIComponent writes it.
std::string EncodedContentPath(std::string_view path);

}  // namespace vorlenta
