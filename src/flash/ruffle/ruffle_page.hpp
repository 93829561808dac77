#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flash/movie_command_handler.hpp"
#include "flash/playback_control.hpp"
#include "flash/ruffle/ruffle_renderer.hpp"
#include "movie/native_path.hpp"

namespace vorlenta {

// A key or click on the page that leaves full screen, as the page reports it.
enum class PageShortcut { EscapeDown, EscapeUp, LeftDoubleClick };

// The host's side of the page that runs Ruffle, the same for every web engine that hosts it: the
// playback control's operations as scripts for the page, and the page's messages back. What the
// player asks before the page is ready waits for it.
class RufflePage {
public:
    using RunScript = std::function<void(const std::string& script)>;
    using ShortcutHeard = std::function<void(PageShortcut)>;
    // A step of a movie's start, by the page's name for it: "engine", "movie", "frame".
    using StartupStepHeard = std::function<void(std::string_view step)>;
    // Ruffle gave up on the movie, for the reason it showed.
    using MovieFailureHeard = std::function<void(const std::string& reason)>;

    // A host whose toolkit never sees the page's input passes onShortcut; without it the page's
    // shortcuts are not taken up.
    explicit RufflePage(RunScript runScript, ShortcutHeard onShortcut = {});

    // How Ruffle is to draw the movies loaded after; without a renderer, Ruffle picks. A host
    // asks before its first movie.
    void SetRenderer(std::optional<RuffleRenderer> renderer);
    // EmptyMovie clears the page; any other movie is loaded from MoviePathOnPage.
    void SetMovie(const NativePath& movie);
    void Stop();
    void SetVisible(bool visible);
    bool IsVisible() const { return visible_; }
    void Focus();
    void SetScaleMode(ScaleMode mode);
    void SetMenu(bool full);

    // The page went with the web engine's process that ran it, and the host opens it anew: from
    // the new page's "ready" on, it shows what the player last set (the renderer, the movie,
    // whether the page shows, the scale mode and the menu), as if asked again then.
    void PageGone();

    // The movie's FSCommands, as the page reports them.
    void OnMovieCommand(MovieCommandHandler handler) { onMovieCommand_ = std::move(handler); }
    // The steps of each movie's start, as the page reports them.
    void OnStartupStep(StartupStepHeard handler) { onStartupStep_ = std::move(handler); }
    // A movie that Ruffle cannot load, or whose engine instance died as it was built.
    void OnMovieFailed(MovieFailureHeard handler) { onMovieFailed_ = std::move(handler); }

    // A message the page posted: "ready" once it can take scripts; a shortcut, whenever;
    // "fscommand COMMAND ARGS", each part percent-encoded UTF-8, for an FSCommand of the movie;
    // "startup STEP" as a movie starts; "failed REASON", REASON percent-encoded, when Ruffle
    // gives up on the movie.
    // The page runs the movie, so what it posts is only ever taken as the movie's own asking.
    void Receive(std::string_view message);
    bool IsReady() const { return ready_; }

    // The movie the page is to be served; empty while it has none.
    const NativePath& Movie() const { return movie_; }

private:
    void Load();
    void Run(std::string script);
    void ReceiveMovieCommand(std::string_view encoded);

    RunScript runScript_;
    ShortcutHeard onShortcut_;
    bool ready_ = false;
    std::vector<std::string> waiting_;
    bool visible_ = true;
    ScaleMode scaleMode_ = ScaleMode::ShowAll;
    bool fullMenu_ = true;
    std::optional<RuffleRenderer> renderer_;
    NativePath movie_;
    unsigned loadCount_ = 0;
    MovieCommandHandler onMovieCommand_;
    StartupStepHeard onStartupStep_;
    MovieFailureHeard onMovieFailed_;
};

// What the user is told when Ruffle gives up on a movie for `reason`.
std::string UnplayableMovieMessage(std::string_view reason);

}  // namespace vorlenta
