// The player's read of its own file, whole, as it starts: the movie found before any signature,
// copied out of the file on disk, its header probed from the copy, and the window fitted to it.
// Each step is checked against the readers of bytes in memory: the file carries no movie and
// nothing is written, or it is refused with a Failure and nothing is written, or the copy is
// the movie byte for byte and its header reads as the movie's own.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "app/client_fit.hpp"
#include "fuzz_files.hpp"
#include "movie/embedded_movie.hpp"
#include "movie/failure.hpp"
#include "movie/movie_trailer.hpp"
#include "movie/stage_probe.hpp"
#include "movie/swf_header.hpp"

namespace {

bool SameHeader(const vorlenta::MovieHeader& a, const vorlenta::MovieHeader& b) {
    return a.signature == b.signature && a.version == b.version && a.xMin == b.xMin &&
           a.xMax == b.xMax && a.yMin == b.yMin && a.yMax == b.yMax;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = std::as_bytes(std::span(data, size));
    const vorlenta::fuzz::ScratchFolder& folder = vorlenta::fuzz::Scratch();
    const std::filesystem::path program = folder.path / "Holiday";
    const std::filesystem::path copy = folder.path / "Nabrix_Holiday.swf";
    vorlenta::fuzz::WriteFile(program, file);
    std::filesystem::remove(copy);

    // What the bytes say, read in memory; a file too short for the marker is refused outright.
    std::optional<vorlenta::MovieLocation> expected;
    bool refused = size < vorlenta::MovieMarker.size();
    try {
        if (!refused) expected = vorlenta::LocateEmbeddedMovie(file, program.string());
    } catch (const vorlenta::Failure&) {
        refused = true;
    }

    bool copied = false;
    try {
        copied = vorlenta::ExtractEmbeddedMovie(program.string(), copy.string());
        if (refused) __builtin_trap();
    } catch (const vorlenta::Failure&) {
        if (!refused) __builtin_trap();
    }
    if (copied != expected.has_value()) __builtin_trap();
    if (!copied) {
        if (vorlenta::fuzz::NamesIn(folder.path) != 1) __builtin_trap();  // no copy, no partial
        return 0;
    }
    const auto movie = file.subspan(expected->offset, expected->length);
    if (vorlenta::fuzz::ReadFile(copy) != std::vector(movie.begin(), movie.end())) {
        __builtin_trap();
    }

    std::optional<vorlenta::MovieHeader> inMemory;
    try {
        inMemory = vorlenta::ParseMovieHeader(movie, "movie");
    } catch (const vorlenta::Failure&) {
    }
    try {
        const vorlenta::MovieHeader probed = vorlenta::ProbeMovieHeader(copy.string());
        if (!inMemory || !SameHeader(probed, *inMemory)) __builtin_trap();
        const vorlenta::ClientSize client = vorlenta::FitClientToStage(probed);
        if (client.width < 0 || client.height < vorlenta::ControlBarHeight) __builtin_trap();
    } catch (const vorlenta::Failure&) {
        if (inMemory) __builtin_trap();
    }
    return 0;
}
