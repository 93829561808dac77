#pragma once

#include <functional>
#include <string>

#include "app/main_window.hpp"
#include "app/queued_message.hpp"

namespace vorlenta {

// What a front end's window reports to the controller. An empty one is not reported.
struct FormEvents {
    std::function<void()> resized;                     // OnResize
    std::function<void(BarButton)> clicked;            // a bar button's OnClick
    std::function<void()> focused;                     // the window got the keyboard focus
    std::function<void(const QueuedMessage&)> queued;  // taken from the queue, once hooked
    std::function<void()> destroyed;                   // OnDestroy
    // The movie sent an FSCommand: its command and arguments, in UTF-8.
    std::function<void(const std::string&, const std::string&)> movieCommand;
    // The movie asked to open an address (getURL, navigateToURL), in UTF-8.
    std::function<void(const std::string&)> linkRequested;
};

}  // namespace vorlenta
