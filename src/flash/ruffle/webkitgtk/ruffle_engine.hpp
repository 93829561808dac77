#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "flash/ruffle/page_engine.hpp"
#include "flash/ruffle/ruffle_control.hpp"

namespace vorlenta {

// The web engine as the engine module gives it: the page's transport, and its view.
class RuffleEngine : public PageEngine {
public:
    using EngineFailure = std::function<void(const std::string& utf8Message)>;

    virtual GtkWidget* Widget() const = 0;
};

// The module's one entry point (vorlenta_start_ruffle_engine): starts the engine, which attaches
// itself to the control, and opens the page.
using StartRuffleEngine = RuffleEngine* (*)(RuffleControl& control,
                                            RuffleEngine::EngineFailure onEngineFailure);

}  // namespace vorlenta
