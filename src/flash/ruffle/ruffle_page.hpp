#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "flash/playback_control.hpp"

namespace vorlenta {

// The host's side of the page that runs Ruffle, the same for every web engine that hosts it: the
// playback control's operations as scripts for the page, and the page's messages back. What the
// player asks before the page is ready waits for it.
class RufflePage {
public:
    using RunScript = std::function<void(const std::string& script)>;

    explicit RufflePage(RunScript runScript);

    // EmptyMovie clears the page; any other movie is loaded from MoviePathOnPage.
    void SetMovie(const std::filesystem::path& movie);
    void Stop();
    void SetVisible(bool visible);
    bool IsVisible() const { return visible_; }
    void Focus();
    void SetScaleMode(ScaleMode mode);
    void SetMenu(bool full);

    // A message the page posted: "ready" once it can take scripts.
    void Receive(std::string_view message);
    bool IsReady() const { return ready_; }

    // The movie the page is to be served; empty while it has none.
    const std::filesystem::path& Movie() const { return movie_; }

private:
    void Run(std::string script);

    RunScript runScript_;
    bool ready_ = false;
    std::vector<std::string> waiting_;
    bool visible_ = true;
    std::filesystem::path movie_;
    unsigned loadCount_ = 0;
};

}  // namespace vorlenta
