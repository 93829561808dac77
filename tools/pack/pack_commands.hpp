#pragma once

#include <filesystem>
#include <ostream>

namespace vorlenta::pack {

// Writes `output` as the stub followed by the movie in the player-file layout. A movie already in
// the stub is replaced, not stacked. Throws std::runtime_error naming the file at fault.
void BuildPlayerFile(const std::filesystem::path& stub, const std::filesystem::path& movie,
                     const std::filesystem::path& output);

// Prints what the player would read from a player file, or from a bare movie.
void PrintMovieInfo(const std::filesystem::path& file, std::ostream& out);

}  // namespace vorlenta::pack
