#pragma once

#include "movie/movie_header.hpp"
#include "movie/window_fit.hpp"

namespace vorlenta {

// Height in pixels of the control bar below the movie.
inline constexpr int ControlBarHeight = 35;

// The client area that shows the stage at its authored size above the control bar.
inline ClientSize FitClientToStage(const MovieHeader& header) {
    ClientSize client = StageInPixels(header);
    client.height += ControlBarHeight;
    return client;
}

}  // namespace vorlenta
