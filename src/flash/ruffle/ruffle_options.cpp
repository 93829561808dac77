/*
 * Builds the text of a JSON object from the maker's settings, for RuffleControl to paste into a
 * script. A table pairs each setting with the page's option name and a converter, which returns
 * finished JSON text or nothing to leave the option out. RuffleLoadOptions writes the parameters
 * first, then walks the table, so the options come out in the table's order and settings it does
 * not list are passed over.
 */
#include "flash/ruffle/ruffle_options.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <utility>

namespace vorlenta {
namespace {

// A JSON string: what JSON.parse and a script both read back as the same text.
std::string JsonString(std::string_view text) {
    constexpr char Digits[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (char c : text) {
        // Unsigned, because the bytes of non-ASCII UTF-8 can be negative as plain char and would
        // then count as control characters below.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            quoted += "\\u00";
            quoted += Digits[byte >> 4];
            quoted += Digits[byte & 0xF];
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

// Folds ASCII letters only, whatever the locale. The tables' first column must therefore be lower
// case, or an entry could never match.
std::string Folded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// One of `names`, given as the bundle writes it, as Ruffle's page spells it.
std::optional<std::string> OneOf(
    std::string_view value, std::span<const std::pair<std::string_view, std::string_view>> names) {
    const std::string folded = Folded(value);
    for (const auto& [bundle, page] : names) {
        if (folded == bundle) return JsonString(page);
    }
    return std::nullopt;
}

// The result is a bare JSON literal, without quotes. Other spellings, such as "1" or "yes", are
// refused.
std::optional<std::string> Boolean(std::string_view value) {
    const std::string folded = Folded(value);
    if (folded == "true") return "true";
    if (folded == "false") return "false";
    return std::nullopt;
}

// A plain decimal number, "30" or "12.5", as the bundle writes one: parsed here, since the
// library's parser of floating-point text brings its locales into a Windows stub.
std::optional<double> Number(std::string_view value) {
    // Here scale doubles as the state: 0 before the point, 1 just after it, then the weight of the
    // last digit. "12.5" builds 12, then scale 0.1 adds 0.5. A second point finds scale set and is
    // refused as a non-digit, as are signs, exponents and spaces.
    double number = 0;
    double scale = 0;
    bool digits = false;
    for (char c : value) {
        if (c == '.' && scale == 0) {
            scale = 1;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        digits = true;
        if (scale == 0) {
            number = number * 10 + (c - '0');
        } else {
            scale /= 10;
            number += (c - '0') * scale;
        }
    }
    // Refuses an empty value and a lone point, which have no digits.
    if (!digits || number > 1e9) return std::nullopt;
    return number;
}

// As a script reads a number: no leading zeros, which it could take for octal, and digits on
// both sides of the point.
std::optional<std::string> PositiveNumber(std::string_view value) {
    const std::optional<double> number = Number(value);
    // The number serves only for this test; the result is the maker's own text, tidied, so no
    // digits are lost in formatting. "007.50" becomes "7.50", ".5" becomes "0.5" and "30." becomes
    // "30".
    if (!number || *number <= 0) return std::nullopt;
    while (value.size() > 1 && value.front() == '0' && value[1] != '.') value.remove_prefix(1);
    std::string text(value);
    if (text.front() == '.') text.insert(0, "0");
    if (text.back() == '.') text.pop_back();
    return text;
}

std::optional<std::string> WholeNumber(std::string_view value) {
    const std::optional<double> number = Number(value);
    // Whole is judged by value, not spelling: "9.0" passes and gives "9", while "9.5", "0" and
    // "65" are refused. The range also keeps the cast below within int.
    if (!number || *number < 1 || *number > 64 || std::floor(*number) != *number) {
        return std::nullopt;
    }
    return std::to_string(static_cast<int>(*number));
}

// Refuses nothing, unlike the other converters.
std::optional<std::string> Text(std::string_view value) {
    return JsonString(value);
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 8> Qualities{{
    {"low", "low"},
    {"medium", "medium"},
    {"high", "high"},
    {"best", "best"},
    {"high8x8", "high8x8"},
    {"high8x8linear", "high8x8linear"},
    {"high16x16", "high16x16"},
    {"high16x16linear", "high16x16linear"},
}};

// Names are listed with and without the underscore, since folding changes only case: "ExactFit"
// and "exact_fit" both give "exactFit".
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> ScaleModes{{
    {"exact_fit", "exactFit"},
    {"exactfit", "exactFit"},
    {"no_border", "noBorder"},
    {"noborder", "noBorder"},
    {"no_scale", "noScale"},
    {"noscale", "noScale"},
    {"show_all", "showAll"},
    {"showall", "showAll"},
}};

// The vertical letter comes first in a pair: "tr" matches, "rt" does not and is left out.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> Alignments{{
    {"", ""},
    {"t", "T"},
    {"b", "B"},
    {"l", "L"},
    {"r", "R"},
    {"tl", "TL"},
    {"tr", "TR"},
    {"bl", "BL"},
    {"br", "BR"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> Letterboxes{{
    {"off", "off"},
    {"fullscreen", "fullscreen"},
    {"on", "on"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> Runtimes{{
    {"flash_player", "flashPlayer"},
    {"flashplayer", "flashPlayer"},
    {"air", "air"},
}};

// The converter is a plain function pointer, so a lambda in the table must capture nothing.
struct Option {
    std::string_view setting;
    std::string_view option;
    std::optional<std::string> (*value)(std::string_view);
};

constexpr std::array Options{
    Option{"base_url", "base", Text},
    Option{"quality", "quality", [](std::string_view v) { return OneOf(v, Qualities); }},
    Option{"scale_mode", "scale", [](std::string_view v) { return OneOf(v, ScaleModes); }},
    Option{"force_scale_mode", "forceScale", Boolean},
    Option{"align", "salign", [](std::string_view v) { return OneOf(v, Alignments); }},
    Option{"force_align", "forceAlign", Boolean},
    Option{"letterbox", "letterbox", [](std::string_view v) { return OneOf(v, Letterboxes); }},
    Option{"frame_rate", "frameRate", PositiveNumber},
    Option{"script_timeout", "maxExecutionDuration", PositiveNumber},
    Option{"version", "playerVersion", WholeNumber},
    Option{"runtime", "playerRuntime", [](std::string_view v) { return OneOf(v, Runtimes); }},
};

}  // namespace

std::string RuffleLoadOptions(const PlayerSettings& settings) {
    std::string options = "{";
    auto add = [&options](std::string_view name, const std::string& value) {
        // A size above 1 means something already follows the opening brace, so a comma is due.
        if (options.size() > 1) options += ',';
        options += JsonString(name) + ':' + value;
    };
    if (!settings.parameters.empty()) {
        std::string parameters = "{";
        for (const auto& [name, value] : settings.parameters) {
            if (parameters.size() > 1) parameters += ',';
            // Values are always quoted, even those that look like numbers: a parameter x of 5
            // gives "x":"5".
            parameters += JsonString(name) + ':' + JsonString(value);
        }
        add("parameters", parameters + '}');
    }
    for (const Option& option : Options) {
        // The last word on a setting counts, as it would in the bundle's own reader.
        std::optional<std::string> value;
        for (const auto& [name, text] : settings.player) {
            // Each match overwrites the one before, even with nothing: "high" followed by an
            // unknown quality leaves the option out rather than falling back to "high". The
            // setting's name must match exactly, case included.
            if (name == option.setting) value = option.value(text);
        }
        if (value) add(option.option, *value);
    }
    // With nothing added this is exactly "{}", the text RuffleControl compares against to skip the
    // options script on a new page.
    return options + '}';
}

}  // namespace vorlenta
