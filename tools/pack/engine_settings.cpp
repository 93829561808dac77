#include "engine_settings.hpp"

#include <algorithm>
#include <array>

namespace vorlenta::pack {
namespace {

// What Ruffle's web player takes in its configuration (base, quality, scale, forceScale, salign,
// forceAlign, letterbox, frameRate, maxExecutionDuration, playerVersion, playerRuntime), by the
// names a bundle gives them. Ruffle's web player has no spoof_url or load_behavior.
constexpr std::array<std::string_view, 11> RuffleTakes = {
    "base_url",  "quality",    "scale_mode",     "force_scale_mode", "align",  "force_align",
    "letterbox", "frame_rate", "script_timeout", "version",          "runtime"};

// What the Flash control takes: its Base, Quality, Scale and SAlign properties (and FlashVars,
// from the parameters).
constexpr std::array<std::string_view, 4> FlashTakes = {"base_url", "quality", "scale_mode",
                                                        "align"};

template <std::size_t Size>
bool Takes(const std::array<std::string_view, Size>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::string_view EnginesIgnoring(std::string_view name) {
    const bool ruffle = Takes(RuffleTakes, name);
    const bool flash = Takes(FlashTakes, name);
    if (ruffle && flash) return "";
    if (ruffle) return "the Flash control ignores it";
    if (flash) return "Ruffle ignores it";
    return "Ruffle and the Flash control ignore it";
}

}  // namespace vorlenta::pack
