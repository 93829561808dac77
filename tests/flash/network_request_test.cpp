#include "flash/ruffle/network_request.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace vorlenta {
namespace {

struct AddressCase {
    std::string_view url;
    bool parsed;
    bool secure = false;
    std::string_view host = "";
    std::uint16_t port = 0;
    std::string_view pathAndQuery = "";
};

TEST(NetworkAddress, TakesApartHttpAddressesAndNothingElse) {
    const AddressCase cases[] = {
        {"http://127.0.0.1:8080/scores.txt?game=1", true, false, "127.0.0.1", 8080,
         "/scores.txt?game=1"},
        {"https://example.org", true, true, "example.org", 443, "/"},
        {"HTTP://Example.org/a#fragment", true, false, "Example.org", 80, "/a"},
        {"http://example.org?q=1", true, false, "example.org", 80, "/?q=1"},
        {"http://[::1]:9000/x", true, false, "::1", 9000, "/x"},
        {"https://[::1]/x", true, true, "::1", 443, "/x"},
        {"file:///etc/passwd", false},
        {"ftp://example.org/", false},
        {"javascript:alert(1)", false},
        {"vorlenta://player/index.html", false},
        {"http://", false},
        {"http:///path", false},
        {"http://:80/", false},
        {"http://user:secret@example.org/", false},
        {"http://example.org:0/", false},
        {"http://example.org:65536/", false},
        {"http://example.org:8x/", false},
        {"http://[::1/", false},
        {"http://[::1]x/", false},
        {"http://example.org/a b", false},
        {"http://example.org/\r\nHost: elsewhere", false},
    };
    for (const AddressCase& each : cases) {
        SCOPED_TRACE(each.url);
        const std::optional<NetworkAddress> address = ParseNetworkAddress(each.url);
        ASSERT_EQ(address.has_value(), each.parsed);
        if (!address) continue;
        EXPECT_EQ(address->secure, each.secure);
        EXPECT_EQ(address->host, each.host);
        EXPECT_EQ(address->port, each.port);
        EXPECT_EQ(address->pathAndQuery, each.pathAndQuery);
    }
}

TEST(NetworkRequest, ForwardsReadsAndPostsToAnyServerButThePagesOwnOrigin) {
    struct Case {
        std::string_view method;
        std::string_view url;
        NetworkVerdict verdict;
    };
    const Case cases[] = {
        {"GET", "http://127.0.0.1:8000/vars.txt", NetworkVerdict::Forward},
        {"POST", "https://scores.example.org/submit", NetworkVerdict::Forward},
        {"HEAD", "http://example.org/", NetworkVerdict::Forward},
        {"OPTIONS", "http://example.org/", NetworkVerdict::AnswerPreflight},
        {"PUT", "http://example.org/", NetworkVerdict::Refuse},
        {"DELETE", "http://example.org/", NetworkVerdict::Refuse},
        {"get", "http://example.org/", NetworkVerdict::Refuse},
        {"GET", "file:///C:/Users/me/secret.txt", NetworkVerdict::Refuse},
        {"GET", "https://vorlenta.invalid/movie.swf", NetworkVerdict::Refuse},
        {"GET", "http://VORLENTA.invalid./index.html", NetworkVerdict::Refuse},
        {"GET", "https://vorlenta.invalid:8443/", NetworkVerdict::Refuse},
        {"GET", "http://user@example.org/", NetworkVerdict::Refuse},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.method) + " " + std::string(each.url));
        EXPECT_EQ(JudgeNetworkRequest(each.method, each.url), each.verdict);
    }
}

TEST(NetworkRequest, AnswerCarriesOnlyTheContentTypeLengthAndThePagesOrigin) {
    EXPECT_EQ(NetworkAnswerHeaders("text/xml; charset=utf-8", 12),
              "Content-Type: text/xml; charset=utf-8\r\nContent-Length: 12\r\n"
              "Access-Control-Allow-Origin: https://vorlenta.invalid\r\nCache-Control: no-store");
    // A type that would add a header of the server's choosing is left out.
    EXPECT_EQ(NetworkAnswerHeaders("text/plain\r\nSet-Cookie: a=b", std::nullopt),
              "Access-Control-Allow-Origin: https://vorlenta.invalid\r\nCache-Control: no-store");
    EXPECT_NE(
        PreflightAnswerHeaders().find("Access-Control-Allow-Origin: https://vorlenta.invalid\r\n"),
        std::string::npos);
}

}  // namespace
}  // namespace vorlenta
