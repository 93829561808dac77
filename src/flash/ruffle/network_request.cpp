/*
 * Decides what happens to a request the page makes to the network and writes the headers of the
 * answers. JudgeNetworkRequest parses the address first, then rules out the page's own host, and
 * only then looks at the method. Both header builders name PageOrigin as the origin that may read
 * the answer. They separate headers with CRLF and put none after the last.
 */
#include "flash/ruffle/network_request.hpp"

#include <array>
#include <charconv>

#include "flash/ruffle/page_server.hpp"

namespace vorlenta {
namespace {

// Only `text` is folded, so `prefix` has to be given in lower case.
bool StartsWithFolded(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool EqualsFolded(std::string_view text, std::string_view lowerCase) {
    return text.size() == lowerCase.size() && StartsWithFolded(text, lowerCase);
}

bool HasSpaceOrControl(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Covers the space as well as the controls below it; bytes from 0x80 up pass, so UTF-8
        // text is not refused here.
        if (byte <= 0x20 || byte == 0x7F) return true;
    }
    return false;
}

// Text a header's value can carry as it is: no line break or other control character.
bool IsHeaderValue(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return false;
    }
    return true;
}

// The private origin's host name, without its scheme.
std::string_view PageHost() {
    std::string_view host = PageOrigin;
    // Relies on PageOrigin containing "//"; the 2 steps over the slashes to the first character of
    // the host.
    host.remove_prefix(host.find("//") + 2);
    return host;
}

}  // namespace

std::optional<NetworkAddress> ParseNetworkAddress(std::string_view url) {
    NetworkAddress address;
    if (StartsWithFolded(url, "https://")) {
        address.secure = true;
        url.remove_prefix(8);
    } else if (StartsWithFolded(url, "http://")) {
        url.remove_prefix(7);
    } else {
        return std::nullopt;
    }
    if (HasSpaceOrControl(url)) return std::nullopt;
    // The fragment goes first, so that a "/" or "?" inside it cannot be taken for the end of the
    // authority.
    url = url.substr(0, url.find('#'));
    // npos is the largest size, so min picks whichever mark is present, or the earlier of the two.
    // In "h?a/b" the authority ends at the "?".
    const std::size_t authorityEnd = std::min(url.find('/'), url.find('?'));
    std::string_view authority = url.substr(0, authorityEnd);
    std::string_view rest = authorityEnd == std::string_view::npos ? "" : url.substr(authorityEnd);
    if (authority.find('@') != std::string_view::npos) return std::nullopt;

    std::string_view host = authority;
    std::string_view port;
    // The colons within brackets belong to the address, so the port is looked for after the "]":
    // "[::1]:8080" gives host "::1" and port "8080".
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view after = host.substr(close + 1);
        if (!after.empty() && after.front() != ':') return std::nullopt;
        if (!after.empty()) port = after.substr(1);
        host = host.substr(1, close - 1);
    } else if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    if (host.empty()) return std::nullopt;
    address.host = std::string(host);
    address.port = address.secure ? 443 : 80;
    if (!port.empty()) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (error != std::errc() || end != port.data() + port.size() || value == 0 ||
            value > 65535) {
            return std::nullopt;
        }
        address.port = static_cast<std::uint16_t>(value);
    }
    address.pathAndQuery =
        rest.empty() || rest.front() != '/' ? "/" + std::string(rest) : std::string(rest);
    return address;
}

NetworkVerdict JudgeNetworkRequest(std::string_view method, std::string_view url) {
    const std::optional<NetworkAddress> address = ParseNetworkAddress(url);
    if (!address) return NetworkVerdict::Refuse;
    std::string_view host = address->host;
    // A name with a final dot is the same host in DNS; without this step it would slip past the
    // comparison with the page's host.
    if (!host.empty() && host.back() == '.') host.remove_suffix(1);
    if (EqualsFolded(host, PageHost())) return NetworkVerdict::Refuse;
    // Comes after the host check, so a preflight to the private origin is refused too. Methods are
    // compared with case: "get" is refused.
    if (method == "OPTIONS") return NetworkVerdict::AnswerPreflight;
    for (const std::string_view allowed : std::array<std::string_view, 3>{"GET", "HEAD", "POST"}) {
        if (method == allowed) return NetworkVerdict::Forward;
    }
    return NetworkVerdict::Refuse;
}

std::string NetworkAnswerHeaders(std::string_view contentType,
                                 std::optional<std::uint64_t> length) {
    std::string headers;
    // A line break in the server's type would start a header of its own, so such a value is left
    // out entirely.
    if (!contentType.empty() && IsHeaderValue(contentType)) {
        headers += "Content-Type: ";
        headers += contentType;
        headers += "\r\n";
    }
    if (length) {
        headers += "Content-Length: " + std::to_string(*length) + "\r\n";
    }
    headers += "Access-Control-Allow-Origin: ";
    headers += PageOrigin;
    headers += "\r\nCache-Control: no-store";
    return headers;
}

std::string PreflightAnswerHeaders() {
    std::string headers = "Access-Control-Allow-Origin: ";
    headers += PageOrigin;
    // The browser may reuse this answer for up to 600 seconds, ten minutes, before it asks again.
    headers +=
        "\r\nAccess-Control-Allow-Methods: GET, HEAD, POST\r\nAccess-Control-Allow-Headers: "
        "*\r\nAccess-Control-Max-Age: 600";
    return headers;
}

}  // namespace vorlenta
