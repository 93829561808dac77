#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace vorlenta {

// Where the files a movie loads by relative URL come from: the bundle its player file carries, or
// the folder that holds the player file.
class ContentSource {
public:
    virtual ~ContentSource() = default;

    // The bytes of the file at `path`, '/'-separated and relative to the content root, or nullopt
    // when the root holds no such file. A path that would lead out of the root (absolute, with a
    // ".." or empty part, a backslash or a NUL) holds nothing. Throws, naming the file, when the
    // file is there but cannot be read.
    virtual std::optional<std::vector<std::byte>> Read(std::string_view path) const = 0;
};

}  // namespace vorlenta
