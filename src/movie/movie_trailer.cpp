/*
 * Finds the movie appended to a player file by working back from where the file's own bytes end.
 * The InputFile overload gets that end from EndBeforeSignature, reads up to eight bytes before it
 * and passes them to the span overload. There the marker is checked before the length: no marker
 * means no movie, while a marker with an impossible length throws.
 */
#include "movie/movie_trailer.hpp"

#include <algorithm>
#include <string>

#include "movie/certificate_table.hpp"
#include "movie/failure.hpp"
#include "movie/file_error.hpp"
#include "movie/input_file.hpp"
#include "movie/little_endian_reader.hpp"

namespace vorlenta {
namespace {

// The marker is read as a string that ends at its first zero byte.
bool IsMarker(std::span<const std::byte> bytes) {
    std::string text;
    for (const std::byte byte : bytes) {
        if (byte == std::byte{0}) break;
        text += static_cast<char>(byte);
    }
    // A zero among the bytes leaves `text` shorter than the marker, so it cannot match.
    return text == MovieMarker;
}

}  // namespace

void ThrowDamagedPlayerFile(std::string_view fileName, std::string_view reason) {
    std::string message = "the movie appended to ";
    message += fileName;
    message += " is damaged: ";
    message += reason;
    throw Failure(message);
}

std::optional<MovieLocation> LocateEmbeddedMovie(std::span<const std::byte> tail, std::uint64_t end,
                                                 std::string_view fileName) {
    const std::size_t available = std::min<std::uint64_t>({tail.size(), end, 8});
    tail = tail.last(available);
    if (tail.size() < MovieMarker.size() || !IsMarker(tail.last(MovieMarker.size()))) {
        return std::nullopt;
    }
    if (tail.size() < MovieTrailerSize) {
        ThrowDamagedPlayerFile(fileName, "the file is too short to hold the movie's length");
    }
    // The tail holds eight bytes by now, so U32 has a value; `end` is at least eight too, so `end
    // - MovieTrailerSize` cannot wrap.
    const std::uint32_t blockLength = *LittleEndianReader(tail).U32();
    // The block is the leading marker and at least one byte of movie, and cannot start before
    // the file does.
    if (blockLength < 5 || blockLength > end - MovieTrailerSize) {
        ThrowDamagedPlayerFile(fileName, "its length field (" + std::to_string(blockLength) +
                                             ") does not fit a file of " + std::to_string(end) +
                                             " bytes");
    }
    // The block length counts the leading marker: 104 with `end` 1000 gives 100 bytes at offset
    // 892, just past the marker at 888.
    const std::uint64_t length = blockLength - 4;
    return MovieLocation{end - MovieTrailerSize - length, length};
}

std::optional<MovieLocation> LocateEmbeddedMovie(InputFile& file) {
    const std::uint64_t end = EndBeforeSignature(file);
    std::array<std::byte, MovieTrailerSize> tail{};
    // Below eight bytes the span shrinks to `end`, so the read starts at 0.
    const auto last = std::span(tail).first(std::min<std::uint64_t>(end, tail.size()));
    file.ReadAt(end - last.size(), last);
    return LocateEmbeddedMovie(last, end, DisplayPath(file.Path()));
}

}  // namespace vorlenta
