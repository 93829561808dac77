#pragma once

#include <filesystem>
#include <ostream>

namespace vorlenta::pack {

// Writes `output` as the stub followed by the movie in the player-file layout. A movie already in
// the stub is replaced, not stacked. Throws std::runtime_error naming the file at fault.
void BuildPlayerFile(const std::filesystem::path& stub, const std::filesystem::path& movie,
                     const std::filesystem::path& output);

// The file to write for `output`: itself, or the file a link there points to. Output is written
// beside that file and renamed over it, which would put a plain file in place of a link, a folder,
// a device or a pipe (/dev/stdout, /dev/null); anything but a regular file or a free name throws.
std::filesystem::path OutputFile(const std::filesystem::path& output);

// Prints what the player would read from a player file, or from a bare movie.
void PrintMovieInfo(const std::filesystem::path& file, std::ostream& out);

}  // namespace vorlenta::pack
