#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "flash/movie_command_handler.hpp"
#include "flash/playback_control.hpp"

namespace vorlenta {

// The playback component as the engine module gives it: a PlaybackControl with its view.
class RuffleEngine : public PlaybackControl {
public:
    using EngineFailure = std::function<void(const std::string& utf8Message)>;

    virtual GtkWidget* Widget() const = 0;
    virtual void OnMovieCommand(MovieCommandHandler handler) = 0;
};

// The module's one entry point (vorlenta_start_ruffle_engine): starts the engine.
using StartRuffleEngine = RuffleEngine* (*)(RuffleEngine::EngineFailure onEngineFailure);

}  // namespace vorlenta
