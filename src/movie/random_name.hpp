#pragma once

#include <cstddef>

#include "movie/native_path.hpp"

namespace vorlenta {

// `count` random hexadecimal digits, for names that two writers must never share: process ids are
// reused too soon to be unique.
NativePath RandomHexDigits(std::size_t count);

}  // namespace vorlenta
