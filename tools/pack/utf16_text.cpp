/*
 * Converts between UTF-8 and UTF-16 one code point at a time. Both conversions from UTF-8 share a
 * decoder and differ in what a malformed byte does: one gives up the whole text, the other puts in
 * U+FFFD and goes on.
 */
#include "utf16_text.hpp"

namespace vorlenta::pack {
namespace {

constexpr char32_t Replacement = 0xFFFD;

// The code point that starts at `at`, moving `at` past it; nullopt (and one byte on) for a byte
// that starts no well-formed character.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    // How many bytes must follow the lead. It is 0 for 0x80 to 0xBF, which can only continue a
    // character.
    const std::size_t length = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size()) return std::nullopt;
    // Keeps the lead's payload bits. For E2 82 AC the mask is 0x0F and leaves 2; the next bytes
    // make it 0x82 and then 0x20AC.
    char32_t point = lead & (0x3F >> length);
    for (std::size_t i = 0; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        point = point << 6 | (next & 0x3F);
    }
    constexpr char32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses characters written longer than needed, such as C0 80 for zero, and surrogates, which
    // are no characters of their own.
    if (point < Smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000)) {
        return std::nullopt;
    }
    // Moves on only after success, so a failure skips the lead alone and the following bytes are
    // tried afresh.
    at += length;
    return point;
}

void AppendUtf16(std::u16string& out, char32_t point) {
    if (point < 0x10000) {
        out += static_cast<char16_t>(point);
        return;
    }
    // For U+1F600 this leaves 0xF600, which splits into D83D and DE00.
    point -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (point >> 10));
    out += static_cast<char16_t>(0xDC00 + (point & 0x3FF));
}

}  // namespace

std::optional<std::u16string> Utf16FromUtf8(std::string_view text) {
    std::u16string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto point = NextCodePoint(text, at);
        if (!point) return std::nullopt;
        AppendUtf16(out, *point);
    }
    return out;
}

std::u16string Utf16FromAnyBytes(std::string_view text) {
    std::u16string out;
    for (std::size_t at = 0; at < text.size();) {
        AppendUtf16(out, NextCodePoint(text, at).value_or(Replacement));
    }
    return out;
}

std::string Utf8FromUtf16(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t point = text[i];
        // A high surrogate counts only with a low one right after it, which `++i` then consumes.
        if (point >= 0xD800 && point < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            point = 0x10000 + ((point - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (point >= 0xD800 && point < 0xE000) {
            point = Replacement;
        }
        if (point < 0x80) {
            out += static_cast<char>(point);
        } else if (point < 0x800) {
            out += static_cast<char>(0xC0 | point >> 6);
            out += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            out += static_cast<char>(0xE0 | point >> 12);
            out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | point >> 18);
            out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (point & 0x3F));
        }
    }
    return out;
}

}  // namespace vorlenta::pack
