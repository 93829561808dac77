/*
 * Drives the Ruffle page by script and passes what the page reports to the handlers. Each
 * operation stores the state a later page will need and hands a script to Run, which queues it
 * until the page's "ready" arrives through Receive and sends it straight to the engine after that.
 * RestartPage drops the queue and rebuilds it from the stored state. Throughout, ready_ is true
 * only while an engine is attached.
 */
#include "flash/ruffle/ruffle_control.hpp"

#include <array>
#include <cstdlib>
#include <optional>
#include <utility>

#include "flash/playback_control.hpp"
#include "flash/ruffle/page_files.hpp"
#include "flash/ruffle/percent_encoding.hpp"
#include "flash/ruffle/ruffle_options.hpp"

namespace vorlenta {
namespace {

// The page's words for them (player.js).
constexpr std::array<std::pair<std::string_view, PageShortcut>, 3> Shortcuts{{
    {"keydown Escape", PageShortcut::EscapeDown},
    {"keyup Escape", PageShortcut::EscapeUp},
    {"dblclick", PageShortcut::LeftDoubleClick},
}};

// Escapes the quote and the backslash alone; control characters such as line breaks go through
// unchanged.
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

// Each prefix ends in its space, so what follows it is the bare argument and a longer word that
// begins the same does not match.
constexpr std::string_view MovieCommandMessage = "fscommand ";
constexpr std::string_view StartupStepMessage = "startup ";
constexpr std::string_view MovieFailedMessage = "failed ";
constexpr std::string_view LinkMessage = "link ";

}  // namespace

RuffleControl::RuffleControl(std::optional<RuffleRenderer> shipped)
    : renderer_(ChooseRenderer(std::getenv(RendererVariable), shipped)) {
    // Nothing is attached yet, so this only queues. The other fields still hold the values a new
    // page starts with, which leaves the renderer as the one script that can come of it.
    SetUpNewPage();
}

RuffleControl::~RuffleControl() = default;

// The queue is kept, so scripts asked for before the engine came run once its page reports ready.
void RuffleControl::Attach(PageEngine& engine) {
    engine_ = &engine;
    ready_ = false;
}

void RuffleControl::Detach() {
    engine_ = nullptr;
    ready_ = false;
}

void RuffleControl::SetContent(PlayerFileContent content, const NativePath& /*contentFolder*/,
                               std::unique_ptr<ContentSource> filesBeside) {
    // The bundle wins over the files beside the player file. Only the bundle is moved out of the
    // content here, so its settings can still be read in the same call.
    if (content.bundle) {
        SetMovieContent(MovieContent(content.movieName, std::move(content.bundle)),
                        content.settings);
    } else {
        SetMovieContent(
            MovieContent(std::string(MovieContent::DefaultEntryPath), std::move(filesBeside)),
            content.settings);
    }
}

void RuffleControl::SetMovieContent(MovieContent content, const PlayerSettings& settings) {
    content_ = std::move(content);
    loadOptions_ = RuffleLoadOptions(settings);
    // Sent even when the options are "{}", so that a page already set up does not keep those of
    // earlier content. It must come before the load it is meant for.
    Run("vorlenta.options(" + loadOptions_ + ")");
}

void RuffleControl::SetMovie(const NativePath& movie) {
    if (movie == EmptyMovie) {
        // Forgetting the path also keeps a later RestartPage from loading the old movie again.
        movie_.clear();
        Run("vorlenta.clear()");
        TellMovieAsked(false);
        return;
    }
    // Stored before the load script runs, because Movie() names the file to be served when the
    // engine asks for it.
    movie_ = movie;
    Load();
    TellMovieAsked(true);
}

void RuffleControl::Load() {
    // A new address each time, so that the engine never takes an earlier load from its cache.
    ++loadCount_;
    // The first load ends in "?load=1", the next in "?load=2". PageServer cuts the query off, so
    // both reach the same movie.
    const std::string url = content_.MovieAddress() + "?load=" + std::to_string(loadCount_);
    Run("vorlenta.load(" + JavaScriptString(url) + ")");
}

void RuffleControl::Stop() {
    Run("vorlenta.stop()");
    TellMovieAsked(false);
}

void RuffleControl::SetVisible(bool visible) {
    visible_ = visible;
    Run(visible ? "vorlenta.show(true)" : "vorlenta.show(false)");
}

void RuffleControl::Focus() {
    if (engine_ != nullptr) {
        engine_->FocusView();
    }
    Run("vorlenta.focus()");
}

void RuffleControl::SetScaleMode(ScaleMode mode) {
    scaleMode_ = mode;
    Run(mode == ScaleMode::NoScale ? "vorlenta.scale(\"noScale\")" : "vorlenta.scale(\"showAll\")");
}

void RuffleControl::SetMenu(bool full) {
    fullMenu_ = full;
    Run(full ? "vorlenta.menu(true)" : "vorlenta.menu(false)");
}

void RuffleControl::KeepSavesIn(PageSaves& saves) {
    // Only the address is kept: the saves must outlive their use here, as Receive and every new
    // page go back to them.
    saves_ = &saves;
    Run(saves.HandOverScript());
}

void RuffleControl::RestartPage() {
    // The order matters. With ready_ false the setup below is queued rather than sent to the old
    // page, and with the old queue dropped no setting or load is run twice. The new queue is
    // complete before the engine restarts, so it is there whenever "ready" comes. A waiting focus
    // request is lost, as focus is not stored.
    ready_ = false;
    waiting_.clear();
    SetUpNewPage();
    if (engine_ != nullptr) {
        engine_->RestartPage();
    }
}

// A new page starts shown, fitted to the window, with the full menu, Ruffle's own renderer, the
// player's own load options, no saves and no movie: only what differs from that is set, the movie
// last, so that it starts on a page already set up and finds its saves there.
void RuffleControl::SetUpNewPage() {
    if (saves_ != nullptr) {
        Run(saves_->HandOverScript());
    }
    if (loadOptions_ != "{}") {
        Run("vorlenta.options(" + loadOptions_ + ")");
    }
    if (renderer_.renderer) {
        Run("vorlenta.renderer(" + JavaScriptString(RendererName(*renderer_.renderer)) + ")");
    }
    if (!visible_) {
        SetVisible(false);
    }
    if (scaleMode_ != ScaleMode::ShowAll) {
        SetScaleMode(scaleMode_);
    }
    if (!fullMenu_) {
        SetMenu(false);
    }
    if (!movie_.empty()) {
        // Load rather than SetMovie, so the movie-asked handler is not called again for a movie
        // already asked for.
        Load();
    }
}

void RuffleControl::TellMovieAsked(bool loading) const {
    if (onMovieAsked_) {
        onMovieAsked_(loading);
    }
}

void RuffleControl::Receive(std::string_view message) {
    // The saves see each message first and return false for what is not theirs, which then falls
    // through to the tests below.
    if (saves_ != nullptr && saves_->Receive(message)) {
        return;
    }
    if (message.starts_with(MovieCommandMessage)) {
        ReceiveMovieCommand(message.substr(MovieCommandMessage.size()));
        return;
    }
    if (message.starts_with(StartupStepMessage)) {
        if (onStartupStep_) {
            onStartupStep_(message.substr(StartupStepMessage.size()));
        }
        return;
    }
    if (message.starts_with(MovieFailedMessage)) {
        const std::optional<std::string> reason =
            PercentDecoded(message.substr(MovieFailedMessage.size()));
        if (onMovieFailed_) {
            // A reason that cannot be decoded becomes an empty one: the failure itself must still
            // be reported. A link without a readable address is dropped instead.
            onMovieFailed_(reason.value_or(""));
        }
        return;
    }
    if (message.starts_with(LinkMessage)) {
        const std::optional<std::string> address =
            PercentDecoded(message.substr(LinkMessage.size()));
        if (address && onLinkRequested_) {
            onLinkRequested_(*address);
        }
        return;
    }
    for (const auto& [text, shortcut] : Shortcuts) {
        if (message == text) {
            if (onShortcut_) {
                onShortcut_(shortcut);
            }
            return;
        }
    }
    // A second "ready" from the same page is ignored.
    if (message != "ready" || ready_ || engine_ == nullptr) {
        return;
    }
    ready_ = true;
    // The queue is emptied before the first script runs, so a call back into Run meanwhile goes to
    // the engine and does not change the list being walked.
    for (const std::string& script : std::exchange(waiting_, {})) {
        engine_->RunScript(script);
    }
}

void RuffleControl::ReceiveMovieCommand(std::string_view encoded) {
    const std::size_t space = encoded.find(' ');
    // The space is required even when there are no arguments: "quit " gives empty arguments, while
    // "quit" is dropped. Spaces inside either part arrive as %20, so the first bare one is the
    // separator.
    if (space == std::string_view::npos || !onMovieCommand_) {
        return;
    }
    const std::optional<std::string> command = PercentDecoded(encoded.substr(0, space));
    const std::optional<std::string> args = PercentDecoded(encoded.substr(space + 1));
    if (command && args) {
        onMovieCommand_(*command, *args);
    }
}

void RuffleControl::Run(std::string script) {
    if (!ready_) {
        waiting_.push_back(std::move(script));
        return;
    }
    // No null check is needed: ready_ is set only with an engine attached, and Detach clears both.
    engine_->RunScript(script);
}

// Worded as the other damaged movies are; Ruffle's own words say what it found.
std::string UnplayableMovieMessage(std::string_view reason) {
    std::string message = "the movie is damaged: the engine cannot play it";
    if (!reason.empty()) {
        message += " (";
        message += reason;
        message += ")";
    }
    return message;
}

}  // namespace vorlenta
