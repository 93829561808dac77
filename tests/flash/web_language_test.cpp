/*
 * Checks how a POSIX locale name becomes a language tag: the character set and modifier are
 * dropped and the underscore becomes a hyphen.
 */
#include "flash/ruffle/web_language.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vorlenta {
namespace {

struct LocaleCase {
    const char* locale;
    std::optional<std::string> tag;
};

class LanguageTagTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(LanguageTagTest, GivesTheTagRuffleAccepts) {
    EXPECT_EQ(LanguageTagOfLocale(GetParam().locale), GetParam().tag);
}

// From de_CH.UTF-8@euro only de-CH is left. The C and POSIX locales name no language, and an empty
// region or a digit in the language also gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Locales, LanguageTagTest,
    testing::Values(LocaleCase{"en_US.UTF-8", "en-US"}, LocaleCase{"de_CH.UTF-8@euro", "de-CH"},
                    LocaleCase{"fr", "fr"}, LocaleCase{"es_419", "es-419"},
                    LocaleCase{"sr_RS@latin", "sr-RS"}, LocaleCase{"C", std::nullopt},
                    LocaleCase{"C.UTF-8", std::nullopt}, LocaleCase{"POSIX", std::nullopt},
                    LocaleCase{"", std::nullopt}, LocaleCase{"en_", std::nullopt},
                    LocaleCase{"e1_US", std::nullopt}));

}  // namespace
}  // namespace vorlenta
