#include "movie/file_error.hpp"

#include <cstring>
#include <stdexcept>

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
    throw std::runtime_error(message);
}

}  // namespace vorlenta
