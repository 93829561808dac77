#pragma once

#include "movie/native_path.hpp"

namespace vorlenta {

// A relative name that is not expected to exist: setting it leaves the control with no movie.
inline const NativePath EmptyMovie = AsciiPath("temp.swf");

// How the movie fills the control's area.
enum class ScaleMode {
    ShowAll,  // the whole stage, as large as it fits, in its own proportions
    NoScale,  // the stage at its authored size (100 %), centred
};

// What the player needs of the hosted playback component (ShockwaveFlash1).
class PlaybackControl {
public:
    virtual ~PlaybackControl() = default;

    // A path to an SWF file loads that movie and starts it from its first frame; EmptyMovie
    // leaves the control empty.
    virtual void SetMovie(const NativePath& movie) = 0;
    virtual void Stop() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void Focus() = 0;

    // Both stay as set for every movie loaded afterwards.
    virtual void SetScaleMode(ScaleMode mode) = 0;
    // The engine's context menu in full, or trimmed to the least it offers; an engine that
    // cannot trim its menu shows none.
    virtual void SetMenu(bool full) = 0;
};

}  // namespace vorlenta
