/*
 * Checks that HexCode writes a 32-bit value as 0x and eight zero-padded upper-case digits, so 0
 * gives 0x00000000 and 0x8007000e gives 0x8007000E.
 */
#include "movie/hex_code.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace vorlenta {
namespace {

TEST(HexCodeTest, WritesEightUpperCaseDigits) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "0x00000000"},
        {0x80070005, "0x80070005"},
        {0x8007000e, "0x8007000E"},
        {0xabcdef12, "0xABCDEF12"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(HexCode(code), text);
}

}  // namespace
}  // namespace vorlenta
