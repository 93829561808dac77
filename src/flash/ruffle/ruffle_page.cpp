#include "flash/ruffle/ruffle_page.hpp"

#include <array>
#include <utility>

#include "flash/playback_control.hpp"
#include "flash/ruffle/page_files.hpp"

namespace vorlenta {
namespace {

// The page's words for them (player.js).
constexpr std::array<std::pair<std::string_view, PageShortcut>, 3> Shortcuts{{
    {"keydown Escape", PageShortcut::EscapeDown},
    {"keyup Escape", PageShortcut::EscapeUp},
    {"dblclick", PageShortcut::LeftDoubleClick},
}};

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

RufflePage::RufflePage(RunScript runScript, ShortcutHeard onShortcut)
    : runScript_(std::move(runScript)), onShortcut_(std::move(onShortcut)) {}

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

void RufflePage::Receive(std::string_view message) {
    for (const auto& [text, shortcut] : Shortcuts) {
        if (message == text) {
            if (onShortcut_) {
                onShortcut_(shortcut);
            }
            return;
        }
    }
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
