#pragma once

#include <cstdint>

#include "movie/movie_header.hpp"

namespace vorlenta {

struct ClientSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const ClientSize&, const ClientSize&) = default;
};

// twips / 20, rounded half to even, computed exactly; a negative extent counts as 0.
int TwipsToPixels(std::int64_t twips);

// The stage at its authored size, in pixels.
ClientSize StageInPixels(const MovieHeader& header);

}  // namespace vorlenta
