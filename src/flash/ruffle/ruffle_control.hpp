#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flash/movie_command_handler.hpp"
#include "flash/playback_control.hpp"
#include "flash/ruffle/movie_content.hpp"
#include "flash/ruffle/page_engine.hpp"
#include "flash/ruffle/page_saves.hpp"
#include "flash/ruffle/ruffle_renderer.hpp"
#include "movie/native_path.hpp"
#include "movie/player_settings.hpp"

namespace vorlenta {

// A key or click on the page that leaves full screen, as the page reports it.
enum class PageShortcut { EscapeDown, EscapeUp, LeftDoubleClick };

// ShockwaveFlash1 as the Ruffle page, the same for every web engine that hosts it: the playback
// control's operations as scripts for the page, the page's messages back, and the state the
// player set (renderer, movie, visibility, scale mode, menu), which a new page gets again. What
// the player asks before an engine is attached and its page is ready waits for it.
class RuffleControl final : public PlaybackControl {
public:
    using ShortcutHeard = std::function<void(PageShortcut)>;
    // A step of a movie's start, by the page's name for it: "engine", "movie", "frame".
    using StartupStepHeard = std::function<void(std::string_view step)>;
    // The player asked for a movie (true), or stopped or cleared it (false).
    using MovieAsked = std::function<void(bool loading)>;
    // Ruffle gave up on the movie, for the reason it showed.
    using MovieFailureHeard = std::function<void(const std::string& reason)>;
    // The movie asked to open an address (getURL, navigateToURL), as Ruffle resolved it.
    using LinkHeard = std::function<void(const std::string& address)>;

    // `shipped` is the host's own renderer (none: Ruffle's pick); the user's RendererVariable
    // overrides it, and a value that names no renderer is ignored, with RendererComplaint for
    // the user.
    explicit RuffleControl(std::optional<RuffleRenderer> shipped);
    // Out of line: a program that holds the control gets one copy of its tear-down.
    ~RuffleControl() override;
    RuffleControl(const RuffleControl&) = delete;
    RuffleControl& operator=(const RuffleControl&) = delete;

    // The engine whose page shows the movies from now on; its page is not ready until it says
    // so. Detach before the engine goes.
    void Attach(PageEngine& engine);
    void Detach();

    // The bundle's files, else the files beside the player file when the maker opened them to
    // the movie, else none.
    void SetContent(PlayerFileContent content, const NativePath& contentFolder,
                    std::unique_ptr<ContentSource> filesBeside) override;
    // Where the movie goes below the content root, the files beside it, and the engine settings
    // its maker packed, for every movie loaded from now on.
    void SetMovieContent(MovieContent content, const PlayerSettings& settings);
    const MovieContent& Content() const { return content_; }

    // EmptyMovie clears the page; any other movie is loaded from the content's MovieAddress.
    void SetMovie(const NativePath& movie) override;
    void Stop() override;
    // Hidden on the page rather than in the toolkit: a hidden web view keeps its last picture and
    // would show it for a moment when shown again, while a hidden page shows the backdrop at once.
    void SetVisible(bool visible) override;
    bool IsVisible() const override { return visible_; }
    void Focus() override;
    void SetScaleMode(ScaleMode mode) override;
    void SetMenu(bool full) override;

    // The movie's saves, which every page gets before its first movie starts and whose changes
    // the page reports; before the first SetMovie. Without them the page keeps no saves, and a
    // movie's flush() fails.
    void KeepSavesIn(PageSaves& saves);

    // Opens the page afresh in a new web process (a stalled start): from the new page's "ready"
    // on, it shows what the player last set, as if asked again then.
    void RestartPage();

    // The movie's FSCommands, as the page reports them.
    void OnMovieCommand(MovieCommandHandler handler) { onMovieCommand_ = std::move(handler); }
    // A host whose toolkit never sees the page's input takes up the shortcuts the page forwards;
    // without a handler they are dropped.
    void OnShortcut(ShortcutHeard handler) { onShortcut_ = std::move(handler); }
    // The steps of each movie's start, as the page reports them.
    void OnStartupStep(StartupStepHeard handler) { onStartupStep_ = std::move(handler); }
    void OnMovieAsked(MovieAsked handler) { onMovieAsked_ = std::move(handler); }
    // A movie that Ruffle cannot load, or whose engine instance died as it was built.
    void OnMovieFailed(MovieFailureHeard handler) { onMovieFailed_ = std::move(handler); }
    // The links the movie asks to open; the page itself never opens them.
    void OnLinkRequested(LinkHeard handler) { onLinkRequested_ = std::move(handler); }

    // A message the page posted: "ready" once it can take scripts; a shortcut, whenever;
    // "fscommand COMMAND ARGS", each part percent-encoded UTF-8, for an FSCommand of the movie;
    // "startup STEP" as a movie starts; "failed REASON", REASON percent-encoded, when Ruffle
    // gives up on the movie; "link ADDRESS", ADDRESS percent-encoded, for a link the movie asks
    // to open; a change to the movie's saves (PageSaves::Receive).
    // The page runs the movie, so what it posts is only ever taken as the movie's own asking.
    void Receive(std::string_view message);
    bool IsReady() const { return ready_; }

    // The movie the page is to be served; empty while it has none.
    const NativePath& Movie() const { return movie_; }
    // One line for a front end that can tell the user, when RendererVariable names no renderer.
    const std::optional<std::string>& RendererComplaint() const { return renderer_.complaint; }

private:
    void SetUpNewPage();
    void Load();
    void Run(std::string script);
    void TellMovieAsked(bool loading) const;
    void ReceiveMovieCommand(std::string_view encoded);

    PageEngine* engine_ = nullptr;
    bool ready_ = false;
    std::vector<std::string> waiting_;
    RendererChoice renderer_;
    bool visible_ = true;
    ScaleMode scaleMode_ = ScaleMode::ShowAll;
    bool fullMenu_ = true;
    NativePath movie_;
    MovieContent content_;
    // The load options of the maker's settings, "{}" when there are none.
    std::string loadOptions_ = "{}";
    unsigned loadCount_ = 0;
    PageSaves* saves_ = nullptr;
    MovieCommandHandler onMovieCommand_;
    ShortcutHeard onShortcut_;
    StartupStepHeard onStartupStep_;
    MovieAsked onMovieAsked_;
    MovieFailureHeard onMovieFailed_;
    LinkHeard onLinkRequested_;
};

// What the user is told when Ruffle gives up on a movie for `reason`.
std::string UnplayableMovieMessage(std::string_view reason);

}  // namespace vorlenta
