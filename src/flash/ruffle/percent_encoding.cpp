/*
 * Converts between raw bytes and their percent-encoded text, one byte at a time. Neither direction
 * checks that the bytes form valid UTF-8.
 */
#include "flash/ruffle/percent_encoding.hpp"

namespace vorlenta {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool LeftAsIs(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-_.!~*'()").find(c) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> PercentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') return std::nullopt;
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // An escape takes three characters: of a final "%4" only two are left, and the reads below
        // would run past the text.
        if (text.size() - i < 3) return std::nullopt;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // For "%41" this is 4 * 16 + 1 = 65, the letter A.
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

std::string PercentEncoded(std::string_view bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(bytes.size());
    for (const char c : bytes) {
        if (LeftAsIs(c)) {
            encoded += c;
            continue;
        }
        // A plain char may be negative from 0x80 up, which would index before the digits. As
        // unsigned, 0xC3 gives 12 and 3, so "%C3".
        const auto byte = static_cast<unsigned char>(c);
        encoded += '%';
        encoded += Digits[byte >> 4];
        encoded += Digits[byte & 0xF];
    }
    return encoded;
}

}  // namespace vorlenta
