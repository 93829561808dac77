#pragma once

#include <string>
#include <utility>
#include <vector>

#include "movie/player_settings.hpp"

namespace vorlenta {

// The maker's settings as properties of the Flash Player control, each by its name and in the
// order they are set, only those the maker gave: FlashVars (the parameters, URL-encoded, in the
// maker's order), Base (a base_url that is a whole http or https address), Quality2, Scale and
// SAlign. A value the control would not take is left out, so that the player's own initial state
// holds, and Base stays the content root the player gives it.
std::vector<std::pair<std::string, std::string>> FlashControlProperties(
    const PlayerSettings& settings);

}  // namespace vorlenta
