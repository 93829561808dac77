#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "call_log.hpp"
#include "flash/playback_control.hpp"

namespace vorlenta::test {

class FakePlaybackControl : public PlaybackControl {
public:
    explicit FakePlaybackControl(CallLog& log) : log_(log) {}

    void SetMovie(const NativePath& path) override {
        log_.Add("control.SetMovie " + path);
        if (setMovieFailure) throw std::runtime_error(*setMovieFailure);
        movie = path;
    }
    void Stop() override {
        log_.Add("control.Stop");
        if (stopFailure) throw std::runtime_error(*stopFailure);
    }
    void SetVisible(bool visible) override {
        log_.Add(visible ? "control.SetVisible true" : "control.SetVisible false");
        this->visible = visible;
        if (!visible) focused = false;
    }
    bool IsVisible() const override { return visible; }
    void Focus() override {
        log_.Add("control.Focus");
        focused = true;
    }
    void SetScaleMode(ScaleMode mode) override {
        log_.Add(mode == ScaleMode::NoScale ? "control.SetScaleMode NoScale"
                                            : "control.SetScaleMode ShowAll");
        if (settingFailure) throw std::runtime_error(*settingFailure);
        scaleMode = mode;
    }
    void SetMenu(bool full) override {
        log_.Add(full ? "control.SetMenu true" : "control.SetMenu false");
        if (settingFailure) throw std::runtime_error(*settingFailure);
        menu = full;
    }

    // The control's state as the form resource creates it: visible, without a movie.
    std::filesystem::path movie;
    bool visible = true;
    bool focused = false;
    ScaleMode scaleMode = ScaleMode::ShowAll;
    bool menu = true;

    std::optional<std::string> setMovieFailure;
    std::optional<std::string> stopFailure;
    std::optional<std::string> settingFailure;  // of SetScaleMode and SetMenu

private:
    CallLog& log_;
};

}  // namespace vorlenta::test
