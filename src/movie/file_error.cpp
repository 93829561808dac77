/*
 * Builds a single error message around the path's display form and throws it as a Failure; the
 * errno overload only turns its number into text and forwards.
 */
#include "movie/file_error.hpp"

#include <cstring>

#include "movie/failure.hpp"

namespace vorlenta {

void ThrowFileError(std::string_view what, const NativePath& path, int errorNumber) {
    ThrowFileError(what, path, std::strerror(errorNumber));
}

void ThrowFileError(std::string_view what, const NativePath& path, std::string_view reason) {
    std::string message = "cannot ";
    message += what;
    message += ' ';
    message += DisplayPath(path);
    message += ": ";
    message += reason;
    throw Failure(message);
}

}  // namespace vorlenta
