/*
 * Checks the paths of page files and chooses the content type for a path from its ending. The two
 * work independently: MimeTypeOf accepts any path and does not check it, so a caller that needs a
 * plain page path has to ask IsPlainPagePath itself.
 */
#include "flash/ruffle/page_files.hpp"

#include <array>
#include <cstddef>

namespace vorlenta {
namespace {

struct MimeType {
    std::string_view extension;
    const char* type;
};

// Extensions are written in lower case, because only the path is folded, and with their dot, so
// that "notes-txt" does not pass for ".txt". No entry is a suffix of another, so their order does
// not change the result.
constexpr std::array MimeTypes{
    MimeType{".html", "text/html"},
    MimeType{".js", "text/javascript"},
    MimeType{".css", "text/css"},
    MimeType{".wasm", "application/wasm"},
    MimeType{".htm", "text/html"},
    MimeType{".swf", MovieContentType},
    MimeType{".spl", "application/futuresplash"},
    MimeType{".xml", "application/xml"},
    MimeType{".txt", "text/plain"},
    MimeType{".json", "application/json"},
    MimeType{".csv", "text/csv"},
    MimeType{".mp3", "audio/mpeg"},
    MimeType{".wav", "audio/wav"},
    MimeType{".flv", "video/x-flv"},
    MimeType{".mp4", "video/mp4"},
    MimeType{".f4v", "video/mp4"},
    MimeType{".m4a", "audio/mp4"},
    MimeType{".jpg", "image/jpeg"},
    MimeType{".jpeg", "image/jpeg"},
    MimeType{".png", "image/png"},
    MimeType{".gif", "image/gif"},
    MimeType{".svg", "image/svg+xml"},
    MimeType{".ttf", "font/ttf"},
    MimeType{".otf", "font/otf"},
};

bool EndsWithFolded(std::string_view text, std::string_view lowerSuffix) {
    if (text.size() < lowerSuffix.size()) return false;
    // From here on both texts have the same length, so one index serves both.
    text.remove_prefix(text.size() - lowerSuffix.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c =
            text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lowerSuffix[i]) return false;
    }
    return true;
}

}  // namespace

bool IsPlainPagePath(std::string_view path) {
    // The shortest path accepted is a slash and one character. ".." is refused anywhere, even
    // inside a name such as "/a..b".
    if (path.size() < 2 || path.front() != '/' || path.find("..") != std::string_view::npos ||
        path.find("//") != std::string_view::npos) {
        return false;
    }
    for (char c : path) {
        // "%" is not among these characters, so an escaped path is refused here and not decoded.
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
        if (EndsWithFolded(path, mime.extension)) {
            return mime.type;
        }
    }
    // Reached for a path with no extension or one the table lacks; the type stands for plain
    // bytes.
    return "application/octet-stream";
}

}  // namespace vorlenta
