#include "flash/flash_control_settings.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlenta {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

TEST(FlashControlSettingsTest, ASilentBundleLeavesTheControlsInitialState) {
    EXPECT_THAT(FlashControlProperties({}), IsEmpty());
}

TEST(FlashControlSettingsTest, HandsTheParametersOverAsOneFlashVarsString) {
    PlayerSettings settings;
    settings.parameters = {{"level", "2"}, {"say", "a&b=c d%\xc3\xa9"}};
    EXPECT_THAT(FlashControlProperties(settings),
                ElementsAre(Pair("FlashVars", "level=2&say=a%26b%3Dc%20d%25%C3%A9")));
}

TEST(FlashControlSettingsTest, NamesEachSettingAsTheControlTakesIt) {
    struct SettingCase {
        std::string_view name;
        std::string_view value;
        std::vector<std::pair<std::string, std::string>> properties;
    };
    for (const SettingCase& c : std::vector<SettingCase>{
             {"quality", "low", {{"Quality2", "Low"}}},
             {"quality", "BEST", {{"Quality2", "Best"}}},
             {"quality", "high8x8", {}},
             {"scale_mode", "no_scale", {{"Scale", "NoScale"}}},
             {"scale_mode", "exact_fit", {{"Scale", "ExactFit"}}},
             {"scale_mode", "no_border", {{"Scale", "NoBorder"}}},
             {"scale_mode", "fill", {}},
             {"align", "tl", {{"SAlign", "TL"}}},
             {"align", "", {}},
             {"align", "middle", {}},
             {"base_url", "https://example.com/game/", {{"Base", "https://example.com/game/"}}},
             {"base_url", "assets/", {}},
             {"base_url", "file:///C:/", {}},
             {"frame_rate", "30", {}},
             {"letterbox", "on", {}},
         }) {
        PlayerSettings settings;
        settings.player.emplace_back(c.name, c.value);
        EXPECT_EQ(FlashControlProperties(settings), c.properties) << c.name << " = " << c.value;
    }
}

}  // namespace
}  // namespace vorlenta
