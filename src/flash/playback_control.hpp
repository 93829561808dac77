#pragma once

#include <memory>

#include "movie/content_source.hpp"
#include "movie/native_path.hpp"
#include "movie/player_file_content.hpp"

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

    // True for a control that reads the movie's files from a folder on disk itself, as the Flash
    // control does: a bundle's files are then written out for it.
    virtual bool ReadsFilesFromDisk() const { return false; }

    // What the player file carries for the movie besides the movie itself (its bundle, its
    // maker's settings), and the folder that holds the player file's files when the maker opened
    // them to the movie (else null); for every movie loaded afterwards. `contentFolder`: where on
    // disk the movie's relative paths lead, for a control that reads files from disk: the
    // bundle's files written out, or the player file's folder when its maker opened it; empty
    // when they lead nowhere. A control that plays nothing takes none of it.
    virtual void SetContent(PlayerFileContent /*content*/, const NativePath& /*contentFolder*/,
                            std::unique_ptr<ContentSource> /*filesBeside*/) {}

    // Both stay as set for every movie loaded afterwards.
    virtual void SetScaleMode(ScaleMode mode) = 0;
    // The engine's context menu in full, or trimmed to the least it offers; an engine that
    // cannot trim its menu shows none.
    virtual void SetMenu(bool full) = 0;
};

}  // namespace vorlenta
