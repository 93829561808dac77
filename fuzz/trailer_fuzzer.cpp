// The player-file trailer reader, over the whole file as input.
#include <cstdint>
#include <span>
#include <stdexcept>

#include "movie/movie_trailer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = std::as_bytes(std::span(data, size));
    try {
        const auto movie = vorlenta::LocateEmbeddedMovie(
            file.last(std::min(size, vorlenta::MovieTrailerSize)), size, "input");
        // Whatever the length field says, the movie must lie inside the file, before the trailer.
        if (movie && (movie->length == 0 ||
                      movie->offset + movie->length + vorlenta::MovieTrailerSize != size)) {
            __builtin_trap();
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
