#include "app/link_address.hpp"

#include <algorithm>
#include <array>

namespace vorlenta {
namespace {

constexpr std::array<std::string_view, 2> WebSchemes{"http://", "https://"};
constexpr std::string_view MailScheme = "mailto:";
// The private origin the Windows players serve their page from resolves nowhere, as does every
// name under this top-level domain: a movie's relative address resolves there.
constexpr std::string_view UnresolvableDomain = ".invalid";

char LowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view lowerCasePrefix) {
    return text.size() >= lowerCasePrefix.size() &&
           std::equal(lowerCasePrefix.begin(), lowerCasePrefix.end(), text.begin(),
                      [](char wanted, char c) { return LowerCase(c) == wanted; });
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view lowerCaseSuffix) {
    return text.size() >= lowerCaseSuffix.size() &&
           StartsWithIgnoringCase(text.substr(text.size() - lowerCaseSuffix.size()),
                                  lowerCaseSuffix);
}

// Spaces, control characters and every non-ASCII letter are out: what the question shows is
// exactly what opens, with no letter that looks like another, no line that pushes the rest out
// of sight and no text that runs right to left.
bool IsPrintableAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

bool IsHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
}

// A host name or an IPv4 address, or an IPv6 address in brackets; then an optional port.
bool IsPlainAuthority(std::string_view authority) {
    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        const std::string_view inside = authority.substr(1, close - 1);
        if (!std::all_of(inside.begin(), inside.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
                       c == ':' || c == '.';
            })) {
            return false;
        }
        host = authority.substr(0, close + 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (!rest.starts_with(':')) return false;
            port = rest.substr(1);
        }
    } else {
        const std::size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
        }
        if (host.empty() || host.starts_with('.') ||
            !std::all_of(host.begin(), host.end(), IsHostCharacter)) {
            return false;
        }
        // A name ending in a dot is the same name: the page's origin is not to be reached so.
        while (host.ends_with('.')) host.remove_suffix(1);
        if (EndsWithIgnoringCase("." + std::string(host), UnresolvableDomain)) {
            return false;
        }
    }
    return port.size() <= 5 &&
           std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsWebAddress(std::string_view address) {
    for (std::string_view scheme : WebSchemes) {
        if (StartsWithIgnoringCase(address, scheme)) {
            const std::string_view rest = address.substr(scheme.size());
            const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
            return IsPlainAuthority(authority);
        }
    }
    return false;
}

bool IsMailAddress(std::string_view address) {
    return StartsWithIgnoringCase(address, MailScheme) && address.size() > MailScheme.size();
}

}  // namespace

std::optional<std::string> OpenableLinkAddress(std::string_view address) {
    // A backslash is a slash to a browser and a folder to the shell: it has no honest reading.
    if (address.size() > LongestLinkAddress || !IsPrintableAscii(address) ||
        address.find('\\') != std::string_view::npos) {
        return std::nullopt;
    }
    if (!IsWebAddress(address) && !IsMailAddress(address)) {
        return std::nullopt;
    }
    return std::string(address);
}

std::string LinkQuestion(std::string_view address) {
    std::string question = "Open ";
    question += address;
    question += " in your browser?";
    return question;
}

}  // namespace vorlenta
