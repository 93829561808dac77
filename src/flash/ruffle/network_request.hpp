#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlenta {

// An absolute http or https address, taken apart as a client connects to it.
struct NetworkAddress {
    bool secure = false;
    std::string host;  // as written, without the brackets of an IPv6 address
    std::uint16_t port = 0;
    std::string pathAndQuery;  // from the first "/" on, without the fragment; "/" at least
};

// The address, when `url` is an absolute http: or https: address with a host: no other scheme,
// no user name or password, no white space or control character. Case does not count in the
// scheme.
std::optional<NetworkAddress> ParseNetworkAddress(std::string_view url);

// What a host that answers the page's requests itself does with one off the page's private origin.
enum class NetworkVerdict {
    Forward,          // sent on to the server, whose answer the page reads
    AnswerPreflight,  // a CORS preflight (OPTIONS), answered at once: nothing reaches a server
    Refuse,           // answered with a refusal: nothing reaches a server
};

// A movie reads (GET, HEAD) and sends (POST) over http and https, from any server but the page's
// private origin, whose name resolves nowhere and which only the host answers. Anything else, any
// other method or scheme, is refused.
NetworkVerdict JudgeNetworkRequest(std::string_view method, std::string_view url);

// The headers of the host's answer to a forwarded request, CRLF-separated as WebView2 takes
// them: the server's content type, when it is one a header can carry, the body's length when
// known, and the page's origin allowed to read it. Nothing else of the server's headers (cookies
// above all) reaches the page.
std::string NetworkAnswerHeaders(std::string_view contentType, std::optional<std::uint64_t> length);

// The headers of the answer to a preflight: any header and the methods a movie uses, for the
// page's origin.
std::string PreflightAnswerHeaders();

}  // namespace vorlenta
