#pragma once

#include <string>

#include "flash/playback_control.hpp"
#include "movie/failure.hpp"

namespace vorlenta {

// Stands in for a playback component that could not be created. The failure surfaces when a
// movie is handed over, so a player file without a movie still ends quietly.
class UnavailableControl final : public PlaybackControl {
public:
    explicit UnavailableControl(std::string reason) : reason_(std::move(reason)) {}

    void SetMovie(const NativePath&) override { throw Failure(reason_); }
    void Stop() override { throw Failure(reason_); }
    void SetVisible(bool visible) override { visible_ = visible; }
    bool IsVisible() const override { return visible_; }
    void Focus() override {}
    void SetScaleMode(ScaleMode) override {}
    void SetMenu(bool) override {}

private:
    std::string reason_;
    bool visible_ = true;
};

}  // namespace vorlenta
