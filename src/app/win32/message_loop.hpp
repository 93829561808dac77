#pragma once

#include "app/main_form.hpp"
#include "app/win32/win32_main_window.hpp"

namespace vorlenta {

// The application's loop: every message taken from the queue passes MyOnMessage, once the form
// has installed it, before it is translated and dispatched. Returns the exit status.
int RunMessageLoop(Win32MainWindow& window, TMainForm& form);

}  // namespace vorlenta
