#pragma once

#include <cstddef>
#include <functional>
#include <span>

namespace vorlenta {

// Fills as much of the buffer as it can and returns how many bytes it gave; 0 at the end.
using ByteSource = std::function<std::size_t(std::span<std::byte>)>;

}  // namespace vorlenta
