/*
 * Turns a movie's stage extents from twips into whole pixels.
 */
#include "movie/window_fit.hpp"

namespace vorlenta {

int TwipsToPixels(std::int64_t twips) {
    if (twips <= 0) return 0;
    const std::int64_t whole = twips / 20;
    const std::int64_t rest = twips % 20;
    // A tie goes to the even neighbour: 30 twips (1.5) give 2, and 50 twips (2.5) also give 2.
    const bool up = rest > 10 || (rest == 10 && whole % 2 == 1);
    return static_cast<int>(whole + (up ? 1 : 0));
}

ClientSize StageInPixels(const MovieHeader& header) {
    return {TwipsToPixels(header.StageWidthTwips()), TwipsToPixels(header.StageHeightTwips())};
}

}  // namespace vorlenta
