#include "flash/ruffle/ruffle_page.hpp"

#include <utility>

#include "flash/playback_control.hpp"
#include "flash/ruffle/page_files.hpp"

namespace vorlenta {
namespace {

std::string JavaScriptString(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

}  // namespace

RufflePage::RufflePage(RunScript runScript) : runScript_(std::move(runScript)) {}

void RufflePage::SetMovie(const std::filesystem::path& movie) {
    if (movie == EmptyMovie) {
        movie_.clear();
        Run("vorlenta.clear()");
        return;
    }
    movie_ = movie;
    // A new address each time, so that the engine never takes an earlier load from its cache.
    ++loadCount_;
    const std::string url =
        std::string(MoviePathOnPage.substr(1)) + "?load=" + std::to_string(loadCount_);
    Run("vorlenta.load(" + JavaScriptString(url) + ")");
}

void RufflePage::Stop() {
    Run("vorlenta.stop()");
}

// Hidden on the page rather than in the toolkit: a hidden web view keeps its last picture and
// would show it for a moment when shown again, while a hidden page shows the backdrop through at
// once.
void RufflePage::SetVisible(bool visible) {
    visible_ = visible;
    Run(visible ? "vorlenta.show(true)" : "vorlenta.show(false)");
}

void RufflePage::Focus() {
    Run("vorlenta.focus()");
}

void RufflePage::SetScaleMode(ScaleMode mode) {
    Run(mode == ScaleMode::NoScale ? "vorlenta.scale(\"noScale\")" : "vorlenta.scale(\"showAll\")");
}

void RufflePage::SetMenu(bool full) {
    Run(full ? "vorlenta.menu(true)" : "vorlenta.menu(false)");
}

void RufflePage::Receive(std::string_view message) {
    if (message != "ready" || ready_) {
        return;
    }
    ready_ = true;
    for (const std::string& script : std::exchange(waiting_, {})) {
        runScript_(script);
    }
}

void RufflePage::Run(std::string script) {
    if (!ready_) {
        waiting_.push_back(std::move(script));
        return;
    }
    runScript_(script);
}

}  // namespace vorlenta
