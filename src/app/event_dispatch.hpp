#pragma once

#include <exception>
#include <utility>

#include "app/main_window.hpp"

namespace vorlenta {

// The one boundary where a handler's failure is caught: its message is shown and the loop goes
// on; the handler's remaining steps are skipped. Returns false when the handler failed.
template <class Handler>
bool DispatchEvent(MainWindow& window, Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception& error) {
        window.ShowError(error.what());
    } catch (...) {
        window.ShowError("An unexpected error occurred.");
    }
    return false;
}

}  // namespace vorlenta
