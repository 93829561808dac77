#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vorlenta {

// The engine settings a movie's maker packed with it; empty when the maker gave none, so that the
// player's own defaults hold.
struct PlayerSettings {
    // Handed to the movie as FlashVars, in the maker's order.
    std::vector<std::pair<std::string, std::string>> parameters;
    // Every other setting by its bundle name ("quality", "scale_mode", "frame_rate", ...), its
    // value as text, in the maker's order.
    std::vector<std::pair<std::string, std::string>> player;

    friend bool operator==(const PlayerSettings&, const PlayerSettings&) = default;
};

}  // namespace vorlenta
