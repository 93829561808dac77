#pragma once

namespace vorlenta {

// The process's exit status when start-up ends the program before its window is shown. 1 is left
// to the front ends for failures of their own toolkit.
inline constexpr int NoMovieExitStatus = 2;       // the player file carries no movie
inline constexpr int StartFailureExitStatus = 3;  // damaged file, unreadable movie, failing control

}  // namespace vorlenta
