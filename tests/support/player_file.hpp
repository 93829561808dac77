#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace vorlenta::test {

// A stand-in for the player stub: "MZ: a stand-in for the player stub\n".
std::vector<std::byte> StandInStub();
// The stub with the movie appended as the packaging tool lays it out.
std::vector<std::byte> PlayerFile(std::span<const std::byte> stub,
                                  std::span<const std::byte> movie);
// The stand-in stub with the movie appended.
std::vector<std::byte> PlayerFile(std::span<const std::byte> movie);
// The stand-in stub on its own.
std::vector<std::byte> PlayerFileWithoutMovie();
// Ends in the marker, but its length field reaches far beyond the start of the file.
std::vector<std::byte> PlayerFileWithDamagedTrailer();
// A "CWS" movie whose bytes after the fixed header are no zlib stream.
std::vector<std::byte> DamagedCompressedMovie();

}  // namespace vorlenta::test
