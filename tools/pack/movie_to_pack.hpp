#pragma once

#include "movie/movie_trailer.hpp"

namespace vorlenta {
class InputFile;
}

namespace vorlenta::pack {

// The four bytes that follow the movie in a Flash Player projector, before the movie's length.
inline constexpr std::uint32_t ProjectorMagic = 0xFA123456;
inline constexpr std::size_t ProjectorFooterSize = 8;

// Where the movie to pack lies in the file given as the movie: all of a bare SWF movie, or the
// movie that a Flash Player projector (the movie, then ProjectorMagic and the movie's length as
// 32-bit little-endian numbers) or a Vorlenta player file carries. The movie found is checked as
// the player reads it. Throws Failure naming the file when it holds no movie, or when
// a projector's footer names one that is not there.
MovieLocation LocateMovieToPack(InputFile& file);

}  // namespace vorlenta::pack
