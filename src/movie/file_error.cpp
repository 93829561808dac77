#include "movie/file_error.hpp"

#include <cstring>
#include <stdexcept>

namespace vorlenta {

std::string DisplayPath(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

void ThrowFileError(std::string_view what, const std::filesystem::path& path, int errorNumber) {
    ThrowFileError(what, path, std::strerror(errorNumber));
}

void ThrowFileError(std::string_view what, const std::filesystem::path& path,
                    std::string_view reason) {
    std::string message = "cannot ";
    message += what;
    message += ' ';
    message += DisplayPath(path);
    message += ": ";
    message += reason;
    throw std::runtime_error(message);
}

}  // namespace vorlenta
