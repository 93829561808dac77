#pragma once

namespace vorlenta {

// The process's exit status when start-up ends the program, the same on every platform. 1 is left
// to the front ends for failures of their own toolkit (no display, say).
inline constexpr int NoMovieExitStatus = 2;  // the player file carries no movie
// A damaged file or movie, a playback control or engine that is missing or fails.
inline constexpr int StartFailureExitStatus = 3;

}  // namespace vorlenta
