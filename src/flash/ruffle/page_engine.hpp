#pragma once

#include <string>

namespace vorlenta {

// What the Ruffle control needs of the web engine that shows its page, and no more: each host
// is only transport. The engine hands what the page posts to RuffleControl::Receive.
class PageEngine {
public:
    virtual ~PageEngine() = default;

    // Runs a script on the page, which is ready for it.
    virtual void RunScript(const std::string& script) = 0;
    // Opens the page afresh in a new web process; the control replays its state once the new
    // page says it is ready.
    virtual void RestartPage() = 0;
    // Gives the engine's view the keyboard.
    virtual void FocusView() = 0;
};

}  // namespace vorlenta
