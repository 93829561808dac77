#pragma once

#include <cstdint>

#include "movie/input_file.hpp"
#include "movie/replacement_file.hpp"

namespace vorlenta {

// Copies `length` bytes from `offset` through a fixed buffer, so memory does not grow with them.
void CopyThroughBuffer(InputFile& from, std::uint64_t offset, std::uint64_t length,
                       ReplacementFile& to);

}  // namespace vorlenta
