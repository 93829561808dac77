// `vorlenta-pack build` on a stub and a movie cut from the input: byte 0 bit 0 puts the stubs'
// marker at the stub's end, bytes 1 and 2 (little-endian) give the stub's length, the stub
// follows and the rest is the movie. A build either is refused with a Failure and leaves
// nothing beside its inputs, or writes a player file in which the player finds exactly the movie,
// which carries no signature, and which packed again with the same movie comes out the same.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "fuzz_files.hpp"
#include "movie/certificate_table.hpp"
#include "movie/failure.hpp"
#include "movie/movie_trailer.hpp"
#include "movie/stub_marker.hpp"
#include "pack_commands.hpp"

namespace {

bool Build(const std::filesystem::path& stub, const std::filesystem::path& movie,
           const std::filesystem::path& output) {
    try {
        vorlenta::pack::BuildPlayerFile(stub, movie, output);
        return true;
    } catch (const vorlenta::Failure&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t Lead = 3;
    if (size < Lead) return 0;
    const auto input = std::as_bytes(std::span(data, size));
    const std::size_t stubLength =
        std::min<std::size_t>(size - Lead, data[1] | std::size_t{data[2]} << 8);
    std::vector<std::byte> stub(input.begin() + Lead, input.begin() + Lead + stubLength);
    if ((data[0] & 1) != 0) {
        const auto marker = vorlenta::StubMarker();
        stub.insert(stub.end(), marker.begin(), marker.end());
    }
    const auto movie = input.subspan(Lead + stubLength);

    const vorlenta::fuzz::ScratchFolder& folder = vorlenta::fuzz::Scratch();
    const auto stubPath = folder.path / "stub";
    const auto moviePath = folder.path / "movie.swf";
    const auto output = folder.path / "out";
    const auto again = folder.path / "again";
    vorlenta::fuzz::WriteFile(stubPath, stub);
    vorlenta::fuzz::WriteFile(moviePath, movie);
    std::filesystem::remove(output);
    std::filesystem::remove(again);

    if (!Build(stubPath, moviePath, output)) {
        if (vorlenta::fuzz::NamesIn(folder.path) != 2) __builtin_trap();
        return 0;
    }
    const std::vector<std::byte> player = vorlenta::fuzz::ReadFile(output);
    std::optional<vorlenta::MovieLocation> found;
    try {
        found = vorlenta::LocateEmbeddedMovie(player, "out");
    } catch (const vorlenta::Failure&) {
        __builtin_trap();
    }
    if (!found || found->length != movie.size() ||
        found->offset + found->length + vorlenta::MovieTrailerSize != player.size() ||
        !std::equal(movie.begin(), movie.end(), player.begin() + found->offset)) {
        __builtin_trap();
    }
    if (vorlenta::FindCertificateTable(player)) __builtin_trap();
    if (!Build(output, moviePath, again) || vorlenta::fuzz::ReadFile(again) != player) {
        __builtin_trap();
    }
    return 0;
}
