/*
 * Fills a buffer from the system's preferred generator, piece by piece.
 */
#include <windows.h>
// After windows.h, which bcrypt.h needs.
#include <bcrypt.h>

#include <algorithm>

#include "movie/failure.hpp"
#include "movie/system_random.hpp"

namespace vorlenta {

void FillWithSystemRandom(std::span<std::byte> bytes) {
    while (!bytes.empty()) {
        // The call takes a 32-bit length, so larger buffers go in pieces of at most 1 GiB: 3 GiB
        // takes three rounds.
        const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(bytes.data()), chunk,
                            BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
            throw Failure("Windows gives no random numbers.");
        }
        bytes = bytes.subspan(chunk);
    }
}

}  // namespace vorlenta
