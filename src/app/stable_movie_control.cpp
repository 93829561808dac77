/*
 * Hands the wrapped control a movie from one fixed path rather than from where the movie lies.
 * SetMovie has PlaceCopy bring the file at that path up to date and falls back to the given path
 * when that fails. The destructor removes the copy.
 */
#include "app/stable_movie_control.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include "movie/file_presence.hpp"
#include "movie/input_file.hpp"
#include "movie/own_folder.hpp"
#include "movie/replacement_file.hpp"

namespace vorlenta {
namespace {

bool SameBytes(InputFile& one, InputFile& other) {
    if (one.Size() != other.Size()) return false;
    std::array<std::byte, 64 * 1024> a{};
    std::array<std::byte, 64 * 1024> b{};
    for (std::uint64_t at = 0; at < one.Size();) {
        const std::size_t got = one.ReadSomeAt(at, a);
        // A read may yield less than a full buffer, so the other file must match that exact count;
        // a short read there counts as a difference, and the copy is made again.
        if (got == 0 || other.ReadSomeAt(at, std::span(b).first(got)) != got) return false;
        if (!std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(got), b.begin())) {
            return false;
        }
        at += got;
    }
    return true;
}

}  // namespace

StableMovieControl::StableMovieControl(PlaybackControl& control, NativePath stablePath)
    : control_(control), stablePath_(std::move(stablePath)) {}

StableMovieControl::~StableMovieControl() {
    RemoveFile(stablePath_);
}

void StableMovieControl::SetMovie(const NativePath& movie) {
    control_.SetMovie(movie == EmptyMovie || !PlaceCopy(movie) ? movie : stablePath_);
}

bool StableMovieControl::PlaceCopy(const NativePath& movie) const {
    try {
        InputFile source(movie);
        if (FileExists(stablePath_)) {
            InputFile copy(stablePath_);
            if (SameBytes(source, copy)) return true;
        }
        MakeOwnFolder(ParentPath(stablePath_));
        ReplacementFile copy(stablePath_, FileAccess::OwnerOnly);
        copy.CopyFrom(source, 0, source.Size());
        copy.Commit();
        return true;
    } catch (const std::exception&) {
        // Failure at any step, from opening the movie to Commit, makes SetMovie pass on the
        // original path.
        return false;
    }
}

}  // namespace vorlenta
