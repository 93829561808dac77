/*
 * Turns the TOML text that describes a bundle into a BundleDescription, and writes such text for a
 * given name and movie. Reading requires a name and a file URL, decodes the URL into a path below
 * content/, and gathers the optional player settings as text in the order they were written.
 * Writing escapes the path in the way reading undoes, but puts out no player settings. Input that
 * cannot be used ends in a BundleError, so a caller never gets a half-filled description.
 */
#include "bundle_description.hpp"

#include <toml++/toml.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <sstream>
#include <vector>

#include "movie/bundle_entry_name.hpp"
#include "movie/bundle_listing.hpp"

namespace vorlenta::pack {
namespace {

// Shared by reading and writing. It must stay in lower case for StartsWithIgnoringCase, and its
// third slash keeps the remaining path relative.
constexpr std::string_view FileScheme = "file:///";

// Callers rely on this not returning: they use the pointer or optional they have just tested
// without another check.
[[noreturn]] void Refuse(std::string_view problem) {
    throw BundleError("its ruffle-bundle.toml " + std::string(problem));
}

// An empty result marks a character that is no hex digit, as 0 is a valid value. 'F' gives 70 - 65
// + 10 = 15.
std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// Folds only ASCII capitals of text, so start must already be in lower case. The size test comes
// first because std::equal reads as many characters of text as start has.
bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() &&
           std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
               return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b + 0x20) : b);
           });
}

// file:///PATH names content/PATH; any other URL reaches out of the bundle.
std::string MovieNameOf(std::string_view url) {
    const std::string quoted = "\"" + std::string(url) + "\"";
    if (!StartsWithIgnoringCase(url, FileScheme)) {
        Refuse("gives bundle.url " + quoted +
               ", which is not a file:/// URL of a file in content/");
    }
    const std::string_view path = url.substr(FileScheme.size());
    // Tested before decoding, so an escaped %3F passes here as part of the name while a bare ? is
    // refused.
    if (path.find_first_of("?#") != std::string_view::npos) {
        Refuse("gives bundle.url " + quoted + " with a query or a fragment");
    }
    std::string name;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            name += path[i];
            continue;
        }
        // Both digits must lie inside the path: "%41" at the end has i + 2 = 2 < 3 and is read,
        // "%4" is not.
        const auto high = i + 2 < path.size() ? HexDigit(path[i + 1]) : std::nullopt;
        const auto low = i + 2 < path.size() ? HexDigit(path[i + 2]) : std::nullopt;
        if (!high || !low) Refuse("gives bundle.url " + quoted + " with a broken %-escape");
        name += static_cast<char>(*high * 16 + *low);
        // Skips the two digits; the loop's own step skips the percent sign.
        i += 2;
    }
    // Runs on the decoded name, so a character written as an escape is judged like a plain one.
    if (auto problem = EntryNameProblem(name)) {
        Refuse("gives bundle.url " + quoted + ", which names no file in content/: " + *problem);
    }
    return name;
}

// Empty for arrays, tables, dates and times. Floating-point numbers take their shortest exact
// form, whatever the locale, so 1.0 becomes "1".
std::optional<std::string> ScalarText(const toml::node& node) {
    if (const auto* text = node.as_string()) return text->get();
    if (const auto* integer = node.as_integer()) return std::to_string(integer->get());
    if (const auto* boolean = node.as_boolean()) return boolean->get() ? "true" : "false";
    if (const auto* number = node.as_floating_point()) {
        char buffer[64];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, number->get()).ptr;
        return std::string(buffer, end);
    }
    return std::nullopt;
}

// toml++ keeps a table's keys sorted; the maker's order is where each stands in the file.
std::vector<std::pair<std::string, const toml::node*>> InFileOrder(const toml::table& table) {
    // The node pointers refer into table, which must outlive the list.
    std::vector<std::pair<std::string, const toml::node*>> entries;
    for (const auto& [key, node] : table) entries.emplace_back(std::string(key.str()), &node);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        const auto& x = a.second->source().begin;
        const auto& y = b.second->source().begin;
        // The column decides between keys on one line, as in an inline table.
        return x.line != y.line ? x.line < y.line : x.column < y.column;
    });
    return entries;
}

// The prefix, with its final dot, serves only the error message; the keys returned are bare.
std::vector<std::pair<std::string, std::string>> Values(const toml::table& table,
                                                        std::string_view prefix) {
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto& [key, node] : InFileOrder(table)) {
        auto text = ScalarText(*node);
        if (!text) {
            Refuse("gives " + std::string(prefix) + key +
                   " as neither a string, a number nor true or false");
        }
        values.emplace_back(key, std::move(*text));
    }
    return values;
}

}  // namespace

BundleDescription ParseBundleDescription(std::string_view toml) {
    toml::table document;
    try {
        document = toml::parse(toml);
    } catch (const toml::parse_error& error) {
        Refuse("is not valid TOML: " + std::string(error.description()) + " (line " +
               std::to_string(error.source().begin.line) + ")");
    }
    // Null both when bundle is absent and when it is not a table.
    const toml::table* bundle = document["bundle"].as_table();
    if (!bundle) Refuse("has no [bundle] table");
    const auto name = (*bundle)["name"].value<std::string>();
    if (!name) Refuse("gives no bundle.name string");
    const auto url = (*bundle)["url"].value<std::string>();
    if (!url) Refuse("gives no bundle.url string");
    BundleDescription description{*name, MovieNameOf(*url), {}};
    // Optional: without it the settings stay empty.
    if (const toml::node* player = document.get("player")) {
        const toml::table* table = player->as_table();
        if (!table) Refuse("gives [player] as something other than a table");
        for (const auto& [key, node] : InFileOrder(*table)) {
            // This key alone holds a table and goes to its own list; any other must be a single
            // value.
            if (key == "parameters") {
                const toml::table* parameters = node->as_table();
                if (!parameters) Refuse("gives player.parameters as something other than a table");
                description.settings.parameters = Values(*parameters, "player.parameters.");
                continue;
            }
            auto text = ScalarText(*node);
            if (!text) {
                Refuse("gives player." + key + " as neither a string, a number nor true or false");
            }
            description.settings.player.emplace_back(key, std::move(*text));
        }
    }
    return description;
}

// Escapes byte by byte, so a UTF-8 é becomes %C3%A9. Slashes stay as separators, and a percent
// sign becomes %25, which MovieNameOf turns back.
std::string DescribeContent(std::string_view name, std::string_view movieName) {
    std::string url(FileScheme);
    constexpr std::string_view Unreserved =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/";
    for (const char c : movieName) {
        if (Unreserved.find(c) != std::string_view::npos) {
            url += c;
            continue;
        }
        constexpr std::string_view Digits = "0123456789ABCDEF";
        // char may be signed, and a negative value would give a bad index into Digits.
        const auto byte = static_cast<unsigned char>(c);
        url += '%';
        url += Digits[byte >> 4];
        url += Digits[byte & 0xF];
    }
    toml::table bundle{{"name", std::string(name)}, {"url", url}};
    std::ostringstream text;
    text << toml::table{{"bundle", bundle}} << '\n';
    return text.str();
}

}  // namespace vorlenta::pack
