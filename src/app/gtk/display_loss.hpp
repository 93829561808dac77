#pragma once

#include <functional>

namespace vorlenta {

// When the X server goes away, GDK ends the process on the spot and the shut-down clean-up never
// runs. This runs `cleanUp` first, then ends the process with `exitStatus`. Only the X11 backend
// can be hooked; on any other it does nothing.
void RunOnDisplayLoss(std::function<void()> cleanUp, int exitStatus);

}  // namespace vorlenta
