#pragma once

#include <cstdint>

#include "movie/swf_signature.hpp"

namespace vorlenta {

// What the stage probe reads from an SWF header. A file that is not a movie has no signature,
// version 0 and an all-zero frame.
struct MovieHeader {
    Signature signature = Signature::NotSwf;
    int version = 0;
    std::int32_t xMin = 0;
    std::int32_t xMax = 0;
    std::int32_t yMin = 0;
    std::int32_t yMax = 0;

    std::int64_t StageWidthTwips() const { return std::int64_t{xMax} - xMin; }
    std::int64_t StageHeightTwips() const { return std::int64_t{yMax} - yMin; }
};

}  // namespace vorlenta
