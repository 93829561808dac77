// The trailer of a player file held in memory, as the packer reads and writes it; apart from what
// a player reads of its own file, so that no player carries it.
#include <algorithm>

#include "movie/certificate_table.hpp"
#include "movie/movie_trailer.hpp"

namespace vorlenta {
namespace {

void WriteLittleEndian32(std::uint32_t value, std::span<std::byte, 4> out) {
    for (auto& byte : out) {
        byte = static_cast<std::byte>(value & 0xFF);
        value >>= 8;
    }
}

void WriteMarker(std::span<std::byte, 4> out) {
    std::transform(MovieMarker.begin(), MovieMarker.end(), out.begin(),
                   [](char c) { return static_cast<std::byte>(c); });
}

}  // namespace

std::optional<MovieLocation> LocateEmbeddedMovie(std::span<const std::byte> file,
                                                 std::string_view fileName) {
    const auto end = static_cast<std::size_t>(EndBeforeSignature(file));
    return LocateEmbeddedMovie(file.first(end), end, fileName);
}

std::array<std::byte, 8> MovieLeader(std::uint32_t stubSize) {
    std::array<std::byte, 8> leader{};
    WriteLittleEndian32(stubSize + 4, std::span(leader).first<4>());
    WriteMarker(std::span(leader).last<4>());
    return leader;
}

std::array<std::byte, MovieTrailerSize> MovieTrailer(std::uint32_t movieSize) {
    std::array<std::byte, MovieTrailerSize> trailer{};
    WriteLittleEndian32(movieSize + 4, std::span(trailer).first<4>());
    WriteMarker(std::span(trailer).last<4>());
    return trailer;
}

}  // namespace vorlenta
