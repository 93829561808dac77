#pragma once

#include <cstddef>
#include <span>

namespace vorlenta {

// Fills `bytes` from the operating system's own random number generator. Throws
// Failure when the system gives none.
void FillWithSystemRandom(std::span<std::byte> bytes);

}  // namespace vorlenta
