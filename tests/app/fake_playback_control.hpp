#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "flash/playback_control.hpp"

namespace vorlenta::test {

// A control that behaves as the Flash control does where the player can tell: a new movie starts
// from its first frame, the same one again does not reload, a hidden control neither shows nor
// takes the focus, and showing it again repaints it at its present size.
class FakePlaybackControl : public PlaybackControl {
public:
    void SetMovie(const NativePath& path) override {
        if (setMovieFailure) throw std::runtime_error(*setMovieFailure);
        if (path == movie) return;
        movie = path;
        if (path != EmptyMovie) ++startsFromFirstFrame;
    }
    void Stop() override {
        if (stopFailure) throw std::runtime_error(*stopFailure);
    }
    void SetVisible(bool show) override {
        if (show && !visible) ++repaints;
        visible = show;
        if (!show) focused = false;
    }
    bool IsVisible() const override { return visible; }
    void Focus() override { focused = visible; }
    bool ReadsFilesFromDisk() const override { return readsFilesFromDisk; }
    void SetContent(PlayerFileContent content, const NativePath& folder,
                    std::unique_ptr<ContentSource> beside) override {
        contentFolder = folder;
        bundleMovieName = content.movieName;
        filesBeside = beside != nullptr;
    }
    void SetScaleMode(ScaleMode mode) override {
        if (settingFailure) throw std::runtime_error(*settingFailure);
        scaleMode = mode;
    }
    void SetMenu(bool full) override {
        if (settingFailure) throw std::runtime_error(*settingFailure);
        menu = full;
    }

    // The control's state as the form resource creates it: visible, without a movie.
    std::filesystem::path movie;
    bool visible = true;
    bool focused = false;
    int startsFromFirstFrame = 0;
    int repaints = 0;
    ScaleMode scaleMode = ScaleMode::ShowAll;
    bool menu = true;

    bool readsFilesFromDisk = false;  // as the Flash control does; the Ruffle page does not
    std::filesystem::path contentFolder;
    std::string bundleMovieName;
    bool filesBeside = false;

    std::optional<std::string> setMovieFailure;
    std::optional<std::string> stopFailure;
    std::optional<std::string> settingFailure;  // of SetScaleMode and SetMenu
};

}  // namespace vorlenta::test
