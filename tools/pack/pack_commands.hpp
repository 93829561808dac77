#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

#include "player_identity.hpp"

namespace vorlenta::pack {

struct BuildRequest {
    std::filesystem::path stub;
    std::filesystem::path output;
    std::optional<std::filesystem::path> movie;    // a bare movie, or the movie of `content`
    std::optional<std::filesystem::path> bundle;   // a Ruffle bundle, folder or .ruf, instead
    std::optional<std::filesystem::path> content;  // the folder of the movie's files
    bool filesBeside = false;  // opens the folder that holds the player file to the movie
    // The icon (a Windows player file's in its resources, a Linux one's carried for its window)
    // and a Windows player file's version resource, by default named after the movie.
    PlayerIdentity identity;
};

// Writes `output` as the stub followed by what the request names: the content and settings, then
// the movie in the player-file layout. A bundle that ReadBundle refuses is never packed: the
// error says "BUNDLE is refused: ...". Throws Failure naming the file at fault.
void BuildPlayerFile(const BuildRequest& request);

// Writes `output` as the stub followed by the movie in the player-file layout. A movie already in
// the stub is replaced, not stacked. Throws Failure naming the file at fault.
void BuildPlayerFile(const std::filesystem::path& stub, const std::filesystem::path& movie,
                     const std::filesystem::path& output);

// Refuses an output that is not a regular file or a free name: the output is written beside it
// and renamed over it, which would put a plain file in place of a folder, a device or a pipe
// (/dev/stdout, /dev/null), or of a link to one. A link to a regular file, or to nothing, is
// replaced itself and what it points to is left alone, so a link that another user planted in a
// shared folder never leads the output elsewhere. Throws Failure naming the output.
void CheckOutputFile(const std::filesystem::path& output);

// Prints what the player would read from a player file, or from a bare movie: the movie's header
// and window, whether the player file's folder is opened to the movie, the bundle's files and
// its settings, each marked with the engines that ignore it.
void PrintMovieInfo(const std::filesystem::path& file, std::ostream& out);

// Writes the bundle a player file carries as a bundle folder that Ruffle opens: `folder`, which
// must not exist yet, appears only when complete. Returns false, writing nothing, when the file
// carries no bundle.
bool ExtractBundle(const std::filesystem::path& file, const std::filesystem::path& folder);

}  // namespace vorlenta::pack
