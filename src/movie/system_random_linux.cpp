/*
 * Fills a buffer from the kernel's generator, looping until nothing is left to fill.
 */
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "movie/failure.hpp"
#include "movie/system_random.hpp"

namespace vorlenta {

void FillWithSystemRandom(std::span<std::byte> bytes) {
    while (!bytes.empty()) {
        // May be interrupted by a signal before it delivers, or return fewer bytes than asked; the
        // loop covers both.
        const ssize_t got = ::getrandom(bytes.data(), bytes.size(), 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw Failure(std::string("the system gives no random numbers: ") +
                          std::strerror(errno));
        }
        bytes = bytes.subspan(static_cast<std::size_t>(got));
    }
}

}  // namespace vorlenta
