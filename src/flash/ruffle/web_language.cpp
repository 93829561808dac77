/*
 * Cuts a locale name into language and region by its separators and joins the two with a hyphen,
 * checking only their lengths and characters, not whether such a language exists.
 */
#include "flash/ruffle/web_language.hpp"

#include <algorithm>
#include <cctype>

namespace vorlenta {

namespace {

bool IsAlpha(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

bool IsAlnum(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

std::optional<std::string> LanguageTagOfLocale(std::string_view localeName) {
    const std::string_view name = localeName.substr(0, localeName.find_first_of(".@"));
    const std::size_t separator = name.find('_');
    const std::string_view language = name.substr(0, separator);
    // The length alone refuses "C" (1) and "POSIX" (5), and an empty name too, for which IsAlpha
    // would be true.
    if (language.size() < 2 || language.size() > 3 || !IsAlpha(language)) {
        return std::nullopt;
    }
    std::string tag(language);
    if (separator != std::string_view::npos) {
        const std::string_view region = name.substr(separator + 1);
        // Digits are allowed here, so "es_419" gives "es-419"; "de_" gives no tag at all, not a
        // dangling "de-".
        if (region.size() < 2 || region.size() > 3 || !IsAlnum(region)) {
            return std::nullopt;
        }
        tag += '-';
        tag += region;
    }
    return tag;
}

}  // namespace vorlenta
