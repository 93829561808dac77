#pragma once

#include <filesystem>

namespace vorlenta {

// A relative name that is not expected to exist: setting it leaves the control with no movie.
inline const std::filesystem::path EmptyMovie{"temp.swf"};

// What the player needs of the hosted playback component (ShockwaveFlash1).
class PlaybackControl {
public:
    virtual ~PlaybackControl() = default;

    // A path to an SWF file loads that movie and starts it from its first frame; EmptyMovie
    // leaves the control empty.
    virtual void SetMovie(const std::filesystem::path& movie) = 0;
    virtual void Stop() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void Focus() = 0;
};

}  // namespace vorlenta
