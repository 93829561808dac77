/*
 * Opens a movie file and hands its full range to the header parser, with a displayable path for
 * errors.
 */
#include "movie/stage_probe.hpp"

#include "movie/file_error.hpp"
#include "movie/input_file.hpp"
#include "movie/swf_header.hpp"

namespace vorlenta {

MovieHeader ProbeMovieHeader(const NativePath& moviePath) {
    InputFile movie(moviePath);
    return ParseMovieHeader(movie.Range(0, movie.Size()), DisplayPath(moviePath));
}

}  // namespace vorlenta
