#pragma once

#include <filesystem>
#include <ostream>

namespace vorlenta::pack {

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

// Prints what the player would read from a player file, or from a bare movie.
void PrintMovieInfo(const std::filesystem::path& file, std::ostream& out);

}  // namespace vorlenta::pack
