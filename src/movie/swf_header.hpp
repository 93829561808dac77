#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

#include "movie/stage_probe.hpp"

namespace vorlenta {

// Fills as much of the buffer as it can and returns how many bytes it gave; 0 at the end.
using ByteSource = std::function<std::size_t(std::span<std::byte>)>;

// Reads the header from the start of a movie, pulling from `source` no more than the header
// needs. `movieName` names the movie in the "the movie's header is damaged: ..." error.
MovieHeader ParseMovieHeader(const ByteSource& source, std::string_view movieName);

// The same for a file that must be a movie, as vorlenta-pack packs it: where the player would show
// an empty stage, for a file too short for its version byte or with an unknown signature, this
// throws the error of a damaged header.
MovieHeader ParseCompleteMovieHeader(const ByteSource& source, std::string_view movieName);

// The same over a movie held in memory.
MovieHeader ParseMovieHeader(std::span<const std::byte> movie, std::string_view movieName);

}  // namespace vorlenta
