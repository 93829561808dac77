#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vorlenta {

// What the stage probe reads from an SWF header. A file that is not a movie has an empty
// signature, version 0 and an all-zero frame.
struct MovieHeader {
    std::string signature;  // "FWS", "CWS", "ZWS", or empty
    int version = 0;
    std::int32_t xMin = 0;
    std::int32_t xMax = 0;
    std::int32_t yMin = 0;
    std::int32_t yMax = 0;

    std::int64_t StageWidthTwips() const { return std::int64_t{xMax} - xMin; }
    std::int64_t StageHeightTwips() const { return std::int64_t{yMax} - yMin; }
};

// Reads only as much of the file as the header needs. Throws std::runtime_error ("the movie's
// header is damaged: ...") when the header is cut short or its compressed stream is damaged, and
// when the file cannot be read.
MovieHeader ProbeMovieHeader(const std::filesystem::path& moviePath);

}  // namespace vorlenta
