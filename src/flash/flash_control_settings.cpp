/*
 * Turns the player settings into property and value pairs in a fixed order: FlashVars, Base, then
 * the rows of one table. Each row ties a setting's name to a property and to the spellings it
 * accepts, so a single loop serves them all. Values are compared with ASCII letters lowercased,
 * while the settings' own names have to match exactly. A setting left without a usable value adds
 * no pair.
 */
#include "flash/flash_control_settings.hpp"

#include <array>
#include <optional>
#include <span>

namespace vorlenta {
namespace {

// As a form or a query string writes a name or a value.
std::string UrlEncoded(std::string_view text) {
    constexpr char Digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            encoded += c;
            continue;
        }
        // Taken as unsigned because char may be signed: 0xE9 would be negative and index in front
        // of Digits. As a byte it gives "%E9"; a space becomes "%20", not "+".
        const auto byte = static_cast<unsigned char>(c);
        encoded += '%';
        encoded += Digits[byte >> 4];
        encoded += Digits[byte & 0xF];
    }
    return encoded;
}

std::string Folded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

using Name = std::pair<std::string_view, std::string_view>;

// The first of each pair has to be lower case, since ValueOf folds the incoming text but not the
// table.
constexpr std::array<Name, 6> Qualities{{
    {"low", "Low"},
    {"medium", "Medium"},
    {"high", "High"},
    {"best", "Best"},
    {"autolow", "AutoLow"},
    {"autohigh", "AutoHigh"},
}};

// Spellings with and without the underscore lead to the same value: "No_Border" and "noborder"
// both give "NoBorder".
constexpr std::array<Name, 8> ScaleModes{{
    {"exact_fit", "ExactFit"},
    {"exactfit", "ExactFit"},
    {"no_border", "NoBorder"},
    {"noborder", "NoBorder"},
    {"no_scale", "NoScale"},
    {"noscale", "NoScale"},
    {"show_all", "ShowAll"},
    {"showall", "ShowAll"},
}};

constexpr std::array<Name, 8> Alignments{{
    {"t", "T"},
    {"b", "B"},
    {"l", "L"},
    {"r", "R"},
    {"tl", "TL"},
    {"tr", "TR"},
    {"bl", "BL"},
    {"br", "BR"},
}};

// The views and the span point into the constant tables above, which last as long as the program,
// so a row owns nothing.
struct Property {
    std::string_view setting;
    std::string_view property;
    std::span<const Name> values;
};

constexpr std::array Properties{
    Property{"quality", "Quality2", Qualities},
    Property{"scale_mode", "Scale", ScaleModes},
    Property{"align", "SAlign", Alignments},
};

std::optional<std::string> ValueOf(const Property& property, std::string_view value) {
    const std::string folded = Folded(value);
    for (const auto& [given, taken] : property.values) {
        if (folded == given) return std::string(taken);
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> FlashControlProperties(
    const PlayerSettings& settings) {
    std::vector<std::pair<std::string, std::string>> properties;
    if (!settings.parameters.empty()) {
        std::string flashVars;
        for (const auto& [name, value] : settings.parameters) {
            // Each pair adds at least its "=", so the text is empty only before the first one,
            // even if that pair's name and value are empty. A "&" within a value is escaped, so
            // {a: "1", b: "x&y"} gives "a=1&b=x%26y".
            if (!flashVars.empty()) flashVars += '&';
            flashVars += UrlEncoded(name) + '=' + UrlEncoded(value);
        }
        properties.emplace_back("FlashVars", std::move(flashVars));
    }
    // A base of the maker's own counts where it is a whole address; any other, which Ruffle
    // takes from the movie's folder, leaves the control its content root.
    std::optional<std::string> base;
    // Each base_url replaces what an earlier one left, so a relative address after a whole one
    // clears it. Folding serves the scheme test alone; the address is passed on as written.
    for (const auto& [name, text] : settings.player) {
        if (name == "base_url") {
            const std::string folded = Folded(text);
            base = folded.starts_with("http://") || folded.starts_with("https://")
                       ? std::optional<std::string>(text)
                       : std::nullopt;
        }
    }
    if (base) properties.emplace_back("Base", std::move(*base));
    for (const Property& property : Properties) {
        // The last word on a setting counts, as it would in the bundle's own reader.
        std::optional<std::string> value;
        // An unknown value also overwrites: "high" followed by "foo" ends as none, and the
        // property is left out instead of falling back to "High".
        for (const auto& [name, text] : settings.player) {
            if (name == property.setting) value = ValueOf(property, text);
        }
        if (value) properties.emplace_back(property.property, std::move(*value));
    }
    return properties;
}

}  // namespace vorlenta
