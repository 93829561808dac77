#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "movie/byte_source.hpp"
#include "movie/movie_header.hpp"

namespace vorlenta {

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
