/*
 * Converts content paths between their percent-encoded and plain forms. Decoding cuts at the
 * literal slashes first and decodes each part by itself, so an escaped slash cannot create a new
 * part, and one bad part rejects the whole path. Encoding rejects nothing; a trip back through
 * decoding shows whether a path is usable.
 */
#include "flash/ruffle/content_path.hpp"

#include <cstddef>

namespace vorlenta {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> DecodedPart(std::string_view encoded) {
    std::string part;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        char c = encoded[i];
        if (c == '%') {
            // An escape needs three characters from here on: in "ab%4" two are left at the "%", so
            // it is refused before the reads below could pass the end.
            if (encoded.size() - i < 3) return std::nullopt;
            const int high = HexValue(encoded[i + 1]);
            const int low = HexValue(encoded[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        const auto byte = static_cast<unsigned char>(c);
        // Tested after decoding, so "%2F" and "%00" are refused just as the raw bytes would be.
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\') return std::nullopt;
        part += c;
    }
    // Compared in decoded form, which also catches "%2e%2E".
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    return part;
}

bool IsUnreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

}  // namespace

std::optional<std::string> DecodedContentPath(std::string_view encoded) {
    std::string path;
    while (true) {
        const std::size_t slash = encoded.find('/');
        // For the last part `slash` is npos and substr takes all that remains. A trailing slash,
        // as in "a/", leaves an empty last part, which is refused.
        const std::optional<std::string> part = DecodedPart(encoded.substr(0, slash));
        if (!part) return std::nullopt;
        path += *part;
        if (slash == std::string_view::npos) return path;
        path += '/';
        encoded.remove_prefix(slash + 1);
    }
}

std::string EncodedContentPath(std::string_view path) {
    constexpr char Digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (char c : path) {
        if (c == '/' || IsUnreserved(c)) {
            encoded += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        encoded += '%';
        encoded += Digits[byte >> 4];
        encoded += Digits[byte & 0xF];
    }
    return encoded;
}

}  // namespace vorlenta
