#pragma once

#include <string>

#include "movie/player_settings.hpp"

namespace vorlenta {

// The maker's settings as options of Ruffle's load, a JSON object that holds only what Ruffle
// 0.6.0's web player takes ("{}" when nothing): the parameters as FlashVars, and base_url,
// quality, scale_mode, force_scale_mode, align, force_align, letterbox, frame_rate,
// script_timeout, version and runtime. A setting Ruffle's page has no option for (spoof_url,
// load_behavior), or a value it would not take, is left out, so the player's own default holds.
std::string RuffleLoadOptions(const PlayerSettings& settings);

}  // namespace vorlenta
