#pragma once

#include "app/win32/win32_main_window.hpp"

namespace vorlenta {

// The application's loop: every message taken from the queue passes the window's hook before it
// is translated and dispatched. Returns the exit status.
int RunMessageLoop(Win32MainWindow& window);

}  // namespace vorlenta
