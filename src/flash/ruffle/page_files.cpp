#include "flash/ruffle/page_files.hpp"

#include <array>

namespace vorlenta {
namespace {

struct MimeType {
    std::string_view extension;
    const char* type;
};

constexpr std::array MimeTypes{
    MimeType{".html", "text/html"},
    MimeType{".js", "text/javascript"},
    MimeType{".css", "text/css"},
    MimeType{".wasm", "application/wasm"},
};

}  // namespace

bool IsPlainPagePath(std::string_view path) {
    if (path.size() < 2 || path.front() != '/' || path.find("..") != std::string_view::npos ||
        path.find("//") != std::string_view::npos) {
        return false;
    }
    for (char c : path) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || c == '/';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

const char* MimeTypeOf(std::string_view path) {
    for (const MimeType& mime : MimeTypes) {
        if (path.ends_with(mime.extension)) {
            return mime.type;
        }
    }
    return "application/octet-stream";
}

}  // namespace vorlenta
