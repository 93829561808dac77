/*
 * Checks how RuffleLoadOptions turns a PlayerSettings into the JSON object text that Ruffle's page
 * is given. Results are compared as whole strings, so key order, quoting and the spelling of
 * numbers are all pinned. Player settings arrive as name and value text and are checked one by
 * one, while parameters are free text gathered under a single key.
 */
#include "flash/ruffle/ruffle_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vorlenta {
namespace {

// Holds exactly one setting, so an expected "{}" can only mean that this pair was dropped.
PlayerSettings Player(std::string_view name, std::string_view value) {
    PlayerSettings settings;
    settings.player.emplace_back(name, value);
    return settings;
}

// Nothing set still gives a valid JSON object, not an empty string.
TEST(RuffleOptionsTest, ASilentBundleLeavesThePlayersOwnSettings) {
    EXPECT_EQ(RuffleLoadOptions({}), "{}");
}

TEST(RuffleOptionsTest, HandsTheParametersOverAsFlashVarsInTheMakersOrder) {
    PlayerSettings settings;
    settings.parameters = {{"level", "2"}, {"name", "say \"hi\"\\\n</script>"}, {"", "x"}};
    EXPECT_EQ(RuffleLoadOptions(settings),
              R"({"parameters":{"level":"2","name":"say \"hi\"\\\u000a</script>","":"x"}})");
}

// Each setting as the bundle writes it, and what Ruffle's page is given for it; a value Ruffle
// would not take gives nothing, so the player's own default holds.
TEST(RuffleOptionsTest, NamesEachSettingAsRufflesPageTakesIt) {
    struct SettingCase {
        std::string_view name;
        std::string_view value;
        std::string_view options;
    };
    // The frame rates show that a number is written anew and not copied: JSON allows neither 012
    // nor .5, so they become 12 and 0.5. Zero, negative numbers and 1e999, which is too large for
    // a double, give nothing.
    for (const SettingCase& c : {
             // Naming the type on this row fixes the element type of the whole list, so the other
             // rows can be bare braces.
             SettingCase{"base_url", "https://example.com/game/",
                         R"({"base":"https://example.com/game/"})"},
             {"quality", "low", R"({"quality":"low"})"},
             {"quality", "High16x16Linear", R"({"quality":"high16x16linear"})"},
             {"quality", "ultra", "{}"},
             {"scale_mode", "no_scale", R"({"scale":"noScale"})"},
             {"scale_mode", "exact_fit", R"({"scale":"exactFit"})"},
             {"scale_mode", "no_border", R"({"scale":"noBorder"})"},
             {"scale_mode", "show_all", R"({"scale":"showAll"})"},
             {"scale_mode", "stretch", "{}"},
             {"force_scale_mode", "true", R"({"forceScale":true})"},
             {"force_scale_mode", "false", R"({"forceScale":false})"},
             {"force_scale_mode", "yes", "{}"},
             {"align", "tl", R"({"salign":"TL"})"},
             {"align", "B", R"({"salign":"B"})"},
             {"align", "middle", "{}"},
             {"force_align", "true", R"({"forceAlign":true})"},
             {"letterbox", "fullscreen", R"({"letterbox":"fullscreen"})"},
             {"letterbox", "sometimes", "{}"},
             {"frame_rate", "30", R"({"frameRate":30})"},
             {"frame_rate", "12.5", R"({"frameRate":12.5})"},
             {"frame_rate", "0", "{}"},
             {"frame_rate", "fast", "{}"},
             {"frame_rate", "1e999", "{}"},
             {"frame_rate", "-5", "{}"},
             {"frame_rate", "012", R"({"frameRate":12})"},
             {"frame_rate", ".5", R"({"frameRate":0.5})"},
             {"frame_rate", "30.", R"({"frameRate":30})"},
             {"frame_rate", "0.25", R"({"frameRate":0.25})"},
             {"frame_rate", ".", "{}"},
             {"frame_rate", "1.2.3", "{}"},
             {"script_timeout", "30", R"({"maxExecutionDuration":30})"},
             {"version", "10", R"({"playerVersion":10})"},
             {"version", "10.5", "{}"},
             {"runtime", "air", R"({"playerRuntime":"air"})"},
             {"runtime", "flash_player", R"({"playerRuntime":"flashPlayer"})"},
             {"runtime", "shockwave", "{}"},
             {"spoof_url", "https://example.com/game.swf", "{}"},
             {"load_behavior", "blocking", "{}"},
             {"unknown", "1", "{}"},
         }) {
        // A failed row does not end the loop, and the streamed name and value tell which row it
        // was.
        EXPECT_EQ(RuffleLoadOptions(Player(c.name, c.value)), c.options)
            << c.name << " = " << c.value;
    }
}

TEST(RuffleOptionsTest, TheLastWordOnASettingCounts) {
    PlayerSettings settings;
    // The second quality replaces the first and the key is written once, before frameRate,
    // although the winning pair comes after it.
    settings.player = {{"quality", "low"}, {"frame_rate", "20"}, {"quality", "best"}};
    EXPECT_EQ(RuffleLoadOptions(settings), R"({"quality":"best","frameRate":20})");
}

}  // namespace
}  // namespace vorlenta
