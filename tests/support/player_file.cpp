/*
 * Assembles player files for tests, with a movie or without, and damaged variants of both parts.
 * The movie sits between a leader made from the stub's size and a trailer made from the movie's
 * size.
 */
#include "player_file.hpp"

#include <algorithm>
#include <cstdint>

#include "movie/movie_trailer.hpp"
#include "support/swf_writer.hpp"
#include "support/test_files.hpp"

namespace vorlenta::test {

std::vector<std::byte> StandInStub() {
    return Bytes("MZ: a stand-in for the player stub\n");
}

std::vector<std::byte> PlayerFile(std::span<const std::byte> stub,
                                  std::span<const std::byte> movie) {
    return Concat({stub, MovieLeader(static_cast<std::uint32_t>(stub.size())), movie,
                   MovieTrailer(static_cast<std::uint32_t>(movie.size()))});
}

std::vector<std::byte> PlayerFile(std::span<const std::byte> movie) {
    return PlayerFile(StandInStub(), movie);
}

std::vector<std::byte> PlayerFileWithoutMovie() {
    return StandInStub();
}

std::vector<std::byte> PlayerFileWithDamagedTrailer() {
    // The trailer claims nearly 2 GiB of movie while the file holds just the short stub.
    return Concat({StandInStub(), MovieTrailer(0x7FFFFFF0)});
}

std::vector<std::byte> DamagedCompressedMovie() {
    std::vector<std::byte> movie = MinimalMovie({0, 16000, 0, 12000}, Compression::Zlib);
    // The first 8 bytes (signature, version, length) stay intact. A zlib stream needs 8 in the low
    // four bits of its first byte; 0x5A has 10 there.
    std::fill(movie.begin() + 8, movie.end(), std::byte{0x5A});
    return movie;
}

}  // namespace vorlenta::test
