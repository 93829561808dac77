#include "movie_to_pack.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "movie/failure.hpp"
#include "movie/file_error.hpp"
#include "movie/input_file.hpp"
#include "movie/little_endian_reader.hpp"
#include "movie/swf_header.hpp"
#include "movie/swf_signature.hpp"

namespace vorlenta::pack {
namespace {

bool StartsWithSwfSignature(InputFile& file, const MovieLocation& movie) {
    std::array<std::byte, 3> start{};
    const auto read = std::span(start).first(std::min<std::uint64_t>(movie.length, start.size()));
    file.ReadAt(movie.offset, read);
    return ReadSignature(read) != Signature::NotSwf;
}

// The movie a projector's footer names, or nullopt when the file does not end with one. A footer
// naming more bytes than lie before it, or bytes that are not an SWF movie, is an error: the file
// was cut short or is not the projector it looks like.
std::optional<MovieLocation> LocateProjectorMovie(InputFile& file) {
    if (file.Size() < ProjectorFooterSize) return std::nullopt;
    std::array<std::byte, ProjectorFooterSize> footer{};
    file.ReadAt(file.Size() - footer.size(), footer);
    LittleEndianReader reader(footer);
    if (reader.U32() != ProjectorMagic) return std::nullopt;
    const std::uint32_t length = *reader.U32();
    const std::uint64_t before = file.Size() - footer.size();
    const std::string name = DisplayPath(file.Path());
    if (length > before) {
        throw Failure(name + " ends with a projector's footer naming a movie of " +
                      std::to_string(length) + " bytes, but only " + std::to_string(before) +
                      " bytes come before it");
    }
    const MovieLocation movie{before - length, length};
    if (!StartsWithSwfSignature(file, movie)) {
        throw Failure(name + " ends with a projector's footer, but the " + std::to_string(length) +
                      " bytes it names are not an SWF movie (their signature is not "
                      "FWS, CWS or ZWS)");
    }
    return movie;
}

std::optional<MovieLocation> LocateCarriedMovie(InputFile& file) {
    if (StartsWithSwfSignature(file, {0, file.Size()})) return MovieLocation{0, file.Size()};
    if (auto projected = LocateProjectorMovie(file)) return projected;
    return LocateEmbeddedMovie(file);
}

}  // namespace

MovieLocation LocateMovieToPack(InputFile& file) {
    const auto movie = LocateCarriedMovie(file);
    const std::string name = DisplayPath(file.Path());
    if (!movie) {
        throw Failure(name +
                      " is not an SWF movie (its signature is not FWS, CWS or ZWS), "
                      "nor a Flash projector or a Vorlenta player file carrying one");
    }
    if (movie->offset != 0 && !StartsWithSwfSignature(file, *movie)) {
        throw Failure("the movie carried by " + name +
                      " is not an SWF movie (its signature is not FWS, CWS or ZWS)");
    }
    // A movie the player reads in full: the packer does not make a player file of one that the
    // player would take for an empty stage.
    const std::string described = movie->offset == 0 ? name : "the movie carried by " + name;
    ParseCompleteMovieHeader(file.Range(movie->offset, movie->length), described);
    return *movie;
}

}  // namespace vorlenta::pack
