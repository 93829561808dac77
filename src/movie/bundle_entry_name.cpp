/*
 * Judges whether a path inside a bundle can become a file on the systems it may be unpacked on,
 * and gives the folded form in which two such paths are compared. The check walks the whole name
 * one code point at a time, then goes over it again part by part between the slashes, and returns
 * the first problem met as a phrase to put after the name. Checking and folding share one decoder,
 * which moves the caller's position only when it succeeds. Nothing is kept between calls.
 */
#include "movie/bundle_entry_name.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace vorlenta {
namespace {

// Both limits count UTF-8 bytes, not characters: 128 letters of two bytes each make 256 bytes,
// already too long for a part. The refusal texts below spell out the same numbers and have to
// change with them.
constexpr std::size_t LongestPart = 255;
constexpr std::size_t LongestName = 1024;

// Decodes the UTF-8 sequence at `at`, moving past it; nullopt for a malformed, overlong or
// surrogate sequence.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // `at` must lie inside the text, which also keeps this subtraction from wrapping. A sequence
    // cut off by the end of the text counts as malformed.
    if (text.size() - at < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = code << 6 | (next & 0x3F);
    }
    // Indexed by the sequence's length, this is the smallest code that needs so many bytes. The
    // bytes C0 AF decode to 0x2F with length 2, which is below 0x80, so an overlong slash is
    // refused.
    constexpr std::array<char32_t, 5> Smallest = {0, 0, 0x80, 0x800, 0x10000};
    if (code < Smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return std::nullopt;
    }
    at += length;
    return code;
}

void AppendUtf8(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Capital letters to small ones in the scripts whose pairs are regular: Latin, Greek and Cyrillic.
char32_t FoldCase(char32_t code) {
    if (code >= 'A' && code <= 'Z') return code + 0x20;
    if (code >= 0xC0 && code <= 0xDE && code != 0xD7) return code + 0x20;
    // Latin Extended-A pairs a capital with the small letter after it, in two runs.
    if ((code >= 0x100 && code <= 0x137) || (code >= 0x14A && code <= 0x177)) return code | 1;
    // In these runs the capitals are the odd codes, so 0x139 becomes 0x13A and 0x13A stays; in the
    // runs above they are even, and setting the lowest bit is enough.
    if ((code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E)) {
        return code % 2 == 1 ? code + 1 : code;
    }
    // This capital's small letter lies back in Latin-1, outside the pairing of its neighbours.
    if (code == 0x178) return 0xFF;
    if (code >= 0x391 && code <= 0x3A9 && code != 0x3A2) return code + 0x20;
    if (code >= 0x410 && code <= 0x42F) return code + 0x20;
    if (code >= 0x400 && code <= 0x40F) return code + 0x50;
    return code;
}

bool IsDeviceName(std::string_view part) {
    // Windows takes these for devices whatever extension follows.
    std::string stem(part.substr(0, part.find('.')));
    // Capitals first, then trailing spaces off: "nul .txt" gives the stem "nul ", then "NUL ",
    // then "NUL", which matches.
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; });
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (const std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (stem == device) return true;
    }
    // "com1.swf" matches by its stem "COM1"; "COM10" has five characters and is an ordinary name.
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
           stem[3] >= '0' && stem[3] <= '9';
}

// The order matters: the empty part must go first because back() needs a character, and "." and
// ".." must precede the trailing dot test to get their own message.
std::optional<std::string> PartProblem(std::string_view part) {
    if (part.empty()) return "it has an empty part";
    if (part == "." || part == "..") return "it has a \".\" or \"..\" part";
    if (part.size() > LongestPart) return "a part of it is longer than 255 bytes";
    if (part.back() == '.' || part.back() == ' ') {
        return "a part of it ends in a dot or a space, which Windows drops";
    }
    if (IsDeviceName(part)) return "a part of it is the name of a Windows device";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> EntryNameProblem(std::string_view name) {
    if (name.empty()) return "it is empty";
    if (name.front() == '/') return "it is an absolute path";
    if (name.size() > LongestName) return "it is longer than 1024 bytes";
    for (std::size_t at = 0; at < name.size();) {
        const auto code = DecodeUtf8(name, at);
        if (!code) return "it is not UTF-8";
        if (*code < 0x20 || *code == 0x7F) return "it holds a control character";
        if (*code == '\\') return "it holds a backslash";
        if (*code == ':') return "it holds a colon, which Windows takes for a drive or a stream";
        if (std::u32string_view(U"<>\"|?*").find(*code) != std::u32string_view::npos) {
            return "it holds a character Windows does not allow in a file name";
        }
    }
    // A missing slash is clipped to the name's size, which marks the last part. For "a/" the first
    // part ends at 1, the next starts at 2 and is empty, so a trailing slash is refused as an
    // empty part.
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (auto problem = PartProblem(name.substr(start, end - start))) return problem;
        if (end == name.size()) return std::nullopt;
        start = end + 1;
    }
}

std::string FoldedEntryName(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const auto code = DecodeUtf8(name, at);
        // A byte that does not decode is copied as it stands and stepped over; the decoder left
        // `at` alone, so without this step the loop would not end.
        if (!code) {
            folded += name[at++];
            continue;
        }
        AppendUtf8(FoldCase(*code), folded);
    }
    return folded;
}

}  // namespace vorlenta
