#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlenta::test {

// A game of several files, as projector games and e-learning are: main.swf loads
// levels/level2.swf into a clip (loadMovie), reads data.txt (LoadVars) and data/config.xml (XML),
// loads music.mp3 (Sound.loadSound) and reads the FlashVars value `level`. It reports each result
// as it comes with fscommand("exec", "vorlenta-result NAME VALUE"), the one FSCommand a player
// says it refused, with its argument:
//   level2   "loaded", from level2.swf's own first frame (nothing when it does not load)
//   data     data.txt's text, or "undefined"
//   config   config.xml's text, or "undefined"
//   music    "true" once the sound has loaded, or "false"
//   flashvar the value of `level`, or "undefined"
struct MultiFileMovie {
    // Path below the game's folder, '/'-separated, and the file's bytes; main.swf first.
    std::vector<std::pair<std::string, std::vector<std::byte>>> files;
};

MultiFileMovie MakeMultiFileMovie();

inline constexpr std::string_view MultiFileResultPrefix = "vorlenta-result ";

}  // namespace vorlenta::test
