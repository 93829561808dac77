#pragma once

#include <cstdint>

#include "movie/movie_header.hpp"

namespace vorlenta {

// Height in pixels of the control bar below the movie.
inline constexpr int ControlBarHeight = 35;

struct ClientSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const ClientSize&, const ClientSize&) = default;
};

// twips / 20, rounded half to even, computed exactly; a negative extent counts as 0.
int TwipsToPixels(std::int64_t twips);

// The client area that shows the stage at its authored size above the control bar.
ClientSize FitClientToStage(const MovieHeader& header);

}  // namespace vorlenta
