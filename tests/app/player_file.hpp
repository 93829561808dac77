#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vorlenta::test {

// A movie's FrameSize in twips.
struct StageRect {
    std::int32_t xMin = 0;
    std::int32_t xMax = 0;
    std::int32_t yMin = 0;
    std::int32_t yMax = 0;
};

// Bytes are held in std::string: readable literals, and equality shows the first difference.
std::string UncompressedMovie(StageRect stage);
std::string CompressedMovie(StageRect stage);
// "CWS" followed by bytes that are no zlib stream.
std::string DamagedCompressedMovie();

// A stub with the movie appended as the packaging tool lays it out.
std::string PlayerFile(const std::string& movie);
// The stub on its own.
std::string PlayerFileWithoutMovie();
// Ends in the marker, but its length field reaches far beyond the start of the file.
std::string PlayerFileWithDamagedTrailer();

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

}  // namespace vorlenta::test
