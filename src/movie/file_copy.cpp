#include "movie/file_copy.hpp"

#include <algorithm>
#include <vector>

namespace vorlenta {

// Large enough for full-speed copies, small enough to be of no account beside a movie.
constexpr std::size_t CopyBufferSize = 1 << 20;

void CopyThroughBuffer(InputFile& from, std::uint64_t offset, std::uint64_t length,
                       ReplacementFile& to) {
    std::vector<std::byte> buffer(std::min<std::uint64_t>(length, CopyBufferSize));
    while (length > 0) {
        const auto chunk = std::span(buffer).first(std::min<std::uint64_t>(length, buffer.size()));
        from.ReadAt(offset, chunk);
        to.Write(chunk);
        offset += chunk.size();
        length -= chunk.size();
    }
}

}  // namespace vorlenta
