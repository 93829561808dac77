#include "app/link_address.hpp"

namespace vorlenta {
namespace {

constexpr std::string_view WebSchemes[] = {"http://", "https://"};
constexpr std::string_view MailScheme = "mailto:";
// The private origin the Windows players serve their page from resolves nowhere, as does every
// name under this top-level domain: a movie's relative address resolves there.
constexpr std::string_view UnresolvableDomain = ".invalid";

char LowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view lowerCasePrefix) {
    if (text.size() < lowerCasePrefix.size()) return false;
    for (std::size_t i = 0; i < lowerCasePrefix.size(); ++i) {
        if (LowerCase(text[i]) != lowerCasePrefix[i]) return false;
    }
    return true;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHostCharacter(char c) {
    return IsDigit(c) || (LowerCase(c) >= 'a' && LowerCase(c) <= 'z') || c == '-' || c == '.';
}

bool IsIpv6Character(char c) {
    return IsDigit(c) || (LowerCase(c) >= 'a' && LowerCase(c) <= 'f') || c == ':' || c == '.';
}

bool IsUnresolvable(std::string_view host) {
    return host.size() + 1 >= UnresolvableDomain.size() &&
           StartsWithIgnoringCase(host.substr(host.size() + 1 - UnresolvableDomain.size()),
                                  UnresolvableDomain.substr(1)) &&
           (host.size() + 1 == UnresolvableDomain.size() ||
            host[host.size() - UnresolvableDomain.size()] == '.');
}

// A host name or an IPv4 address, or an IPv6 address in brackets; then an optional port. A user
// name before the host, the old way to make an address look like another, is none of these.
bool IsPlainAuthority(std::string_view authority) {
    std::size_t hostEnd = 0;
    if (authority.starts_with('[')) {
        hostEnd = authority.find(']');
        if (hostEnd == std::string_view::npos || hostEnd == 1) return false;
        for (std::size_t i = 1; i < hostEnd; ++i) {
            if (!IsIpv6Character(authority[i])) return false;
        }
        ++hostEnd;
    } else {
        hostEnd = authority.find(':');
        if (hostEnd == std::string_view::npos) hostEnd = authority.size();
        std::string_view host = authority.substr(0, hostEnd);
        // A name ending in a dot is the same name.
        while (host.ends_with('.')) host.remove_suffix(1);
        if (host.empty() || host.starts_with('.') || IsUnresolvable(host)) return false;
        for (char c : host) {
            if (!IsHostCharacter(c)) return false;
        }
    }
    const std::string_view port = authority.substr(hostEnd);
    if (port.empty()) return true;
    if (port[0] != ':' || port.size() > 6) return false;
    for (char c : port.substr(1)) {
        if (!IsDigit(c)) return false;
    }
    return true;
}

bool IsWebAddress(std::string_view address) {
    for (std::string_view scheme : WebSchemes) {
        if (StartsWithIgnoringCase(address, scheme)) {
            const std::string_view rest = address.substr(scheme.size());
            return IsPlainAuthority(rest.substr(0, rest.find_first_of("/?#")));
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> OpenableLinkAddress(std::string_view address) {
    if (address.size() > LongestLinkAddress) return std::nullopt;
    // Spaces, control characters and every non-ASCII letter are out: what the question shows is
    // exactly what opens, with no letter that looks like another, no line that pushes the rest
    // out of sight and no text that runs right to left. A backslash is a slash to a browser and
    // a folder to the shell: it has no one reading.
    for (char c : address) {
        if (c <= 0x20 || c >= 0x7F || c == '\\') return std::nullopt;
    }
    const bool mail =
        StartsWithIgnoringCase(address, MailScheme) && address.size() > MailScheme.size();
    if (!mail && !IsWebAddress(address)) return std::nullopt;
    return std::string(address);
}

std::string LinkQuestion(std::string_view address) {
    std::string question = "Open ";
    question += address;
    question += " in your browser?";
    return question;
}

}  // namespace vorlenta
