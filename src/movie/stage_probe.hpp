#pragma once

#include "movie/movie_header.hpp"
#include "movie/native_path.hpp"

namespace vorlenta {

// Reads only as much of the file as the header needs. Throws Failure ("the movie's
// header is damaged: ...") when the header is cut short or its compressed stream is damaged, and
// when the file cannot be read.
MovieHeader ProbeMovieHeader(const NativePath& moviePath);

}  // namespace vorlenta
