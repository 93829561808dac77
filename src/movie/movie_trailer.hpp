#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorlenta {

// A player file is the stub, then this layout (32-bit little-endian integers):
//   offset of the leading marker (stub size + 4), "QZMK", the movie (L bytes), N = L + 4, "QZMK".
inline constexpr std::string_view MovieMarker = "QZMK";
inline constexpr std::size_t MovieTrailerSize = 8;

struct MovieLocation {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    friend bool operator==(const MovieLocation&, const MovieLocation&) = default;
};

// Finds the movie from where the file's own bytes end and the last bytes before that end (up to
// MovieTrailerSize of them). Returns nullopt when the file carries no movie. Throws
// Failure ("the movie appended to FILE is damaged: ...") when the trailer's length
// cannot describe a movie inside the file.
std::optional<MovieLocation> LocateEmbeddedMovie(std::span<const std::byte> tail, std::uint64_t end,
                                                 std::string_view fileName);

// The same over a whole file: its own bytes end at its end, or, in a program signed after the
// movie was appended, before the signature (EndBeforeSignature).
std::optional<MovieLocation> LocateEmbeddedMovie(std::span<const std::byte> file,
                                                 std::string_view fileName);

class InputFile;

// Throws Failure "the movie appended to FILE is damaged: REASON", which the player
// shows before it ends with status 3.
[[noreturn]] void ThrowDamagedPlayerFile(std::string_view fileName, std::string_view reason);

// The same, reading an open file.
std::optional<MovieLocation> LocateEmbeddedMovie(InputFile& file);

// The 8 bytes written between the stub and the movie.
std::array<std::byte, 8> MovieLeader(std::uint32_t stubSize);

// The 8 bytes written after the movie.
std::array<std::byte, MovieTrailerSize> MovieTrailer(std::uint32_t movieSize);

}  // namespace vorlenta
