#pragma once

#include "app/main_window.hpp"
#include "movie/window_fit.hpp"

namespace vorlenta {

// The fitted client area when the whole window fits the work area; otherwise the largest client
// area that does, with the movie area above the control bar keeping the stage's aspect ratio (the
// control scales the movie to it).
ClientSize ClampClientToWorkArea(ClientSize fitted, WindowFrame frame, ScreenRect workArea);

}  // namespace vorlenta
