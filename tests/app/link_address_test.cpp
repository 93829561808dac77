/*
 * Runs OpenableLinkAddress over a table of addresses, one test per row, and checks the wording of
 * LinkQuestion. A row passes either when the address comes back unchanged or when nothing comes
 * back, so an accepted address that was trimmed, re-cased or re-encoded also fails. Several
 * refused rows differ from an accepted one in a single detail, which shows where the line runs.
 */
#include "app/link_address.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace vorlenta {
namespace {

struct AddressCase {
    // Also becomes the last part of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    std::string address;
    bool openable;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in AddressCase's
// namespace; failures then show the row's name instead of its raw bytes.
void PrintTo(const AddressCase& row, std::ostream* out) {
    *out << row.name;
}

class LinkAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(LinkAddressTest, IsAskedAboutExactlyAsItWouldOpenOrRefused) {
    const AddressCase& row = GetParam();
    const std::optional<std::string> openable = OpenableLinkAddress(row.address);
    if (row.openable) {
        // ASSERT rather than EXPECT, since the next line dereferences the optional.
        ASSERT_TRUE(openable.has_value()) << row.address;
        EXPECT_EQ(*openable, row.address);
    } else {
        // The streamed operand is evaluated only when the check fails, that is, when there is a
        // value to dereference.
        EXPECT_FALSE(openable.has_value()) << *openable;
    }
}

// In the two length rows the prefix is 20 characters, so adding the limit minus 20 lands exactly
// on LongestLinkAddress and minus 19 goes one over. The Nul row passes its length, 20 + NUL + x =
// 22, because the string would otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Addresses, LinkAddressTest,
    testing::Values(
        AddressCase{"Https", "https://example.org/", true},
        AddressCase{"HttpWithPortPathQueryAndFragment",
                    "http://127.0.0.1:8080/scores?name=A%20B#top", true},
        AddressCase{"SchemeInAnyCase", "HTTPS://Example.org", true},
        AddressCase{"HostOnly", "https://example.org", true},
        AddressCase{"Ipv6Host", "http://[::1]:8000/x", true},
        AddressCase{"Mailto", "mailto:someone@example.org?subject=Hi", true},
        AddressCase{"LongestThatFits",
                    "https://example.org/" + std::string(LongestLinkAddress - 20, 'a'), true},
        AddressCase{"TooLongToShowWhole",
                    "https://example.org/" + std::string(LongestLinkAddress - 19, 'a'), false},
        AddressCase{"File", "file:///etc/passwd", false},
        AddressCase{"Script", "javascript:alert(1)", false},
        AddressCase{"PlayersOwnScheme", "vorlenta://player/movie.swf", false},
        AddressCase{"PagesPrivateOrigin", "https://vorlenta.invalid/movie.swf", false},
        AddressCase{"PagesPrivateOriginWithTrailingDot", "https://vorlenta.invalid./x", false},
        AddressCase{"PagesPrivateOriginInCapitals", "HTTPS://VORLENTA.INVALID/x", false},
        AddressCase{"UnresolvableDomainItself", "http://invalid/", false},
        AddressCase{"NameEndingLikeTheUnresolvableDomain", "http://notinvalid/", true},
        AddressCase{"ProgramPath", "C:\\Windows\\System32\\calc.exe", false},
        AddressCase{"PosixProgramPath", "/usr/bin/xterm", false},
        AddressCase{"Relative", "scores.html", false},
        AddressCase{"SchemeRelative", "//example.org/", false},
        AddressCase{"FtpScheme", "ftp://example.org/", false},
        AddressCase{"HttpWithoutSlashes", "http:example.org", false},
        AddressCase{"EmptyHost", "https:///path", false},
        AddressCase{"UserNameBeforeTheHost", "https://www.bank.example@evil.example/", false},
        AddressCase{"Backslash", "https://example.org\\@evil.example/", false},
        AddressCase{"Space", "https://example.org/ https://evil.example", false},
        AddressCase{"LineBreak", "https://example.org/\nhttps://evil.example", false},
        AddressCase{"Tab", "https://example.org/\t", false},
        AddressCase{"Nul", std::string("https://example.org/\0x", 22), false},
        AddressCase{"Delete", "https://example.org/\x7F", false},
        AddressCase{"LookalikeLetter", "https://ex\xD0\xB0mple.org/", false},
        AddressCase{"RightToLeftOverride", "https://example.org/\xE2\x80\xAEgpj.exe", false},
        AddressCase{"BadPort", "https://example.org:80a/", false},
        AddressCase{"EmptyMailto", "mailto:", false}, AddressCase{"Empty", "", false}),
    [](const testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

TEST(LinkQuestionTest, NamesTheAddress) {
    EXPECT_EQ(LinkQuestion("https://example.org"), "Open https://example.org in your browser?");
}

}  // namespace
}  // namespace vorlenta
