#include "movie/stage_probe.hpp"

#include <cerrno>
#include <fstream>

#include "movie/file_error.hpp"
#include "movie/swf_header.hpp"

namespace vorlenta {

MovieHeader ProbeMovieHeader(const std::filesystem::path& moviePath) {
    std::ifstream movie(moviePath, std::ios::binary);
    if (!movie) ThrowFileError("open", moviePath, errno);
    const ByteSource source = [&](std::span<std::byte> buffer) {
        movie.read(reinterpret_cast<char*>(buffer.data()),
                   static_cast<std::streamsize>(buffer.size()));
        if (movie.bad()) ThrowFileError("read", moviePath, errno);
        return static_cast<std::size_t>(movie.gcount());
    };
    return ParseMovieHeader(source, DisplayPath(moviePath));
}

}  // namespace vorlenta
