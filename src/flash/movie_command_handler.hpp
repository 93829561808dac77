#pragma once

#include <functional>
#include <string>

namespace vorlenta {

// Hears each FSCommand the movie sends, its command and its arguments in UTF-8, as the playback
// engine reports it.
using MovieCommandHandler =
    std::function<void(const std::string& command, const std::string& args)>;

}  // namespace vorlenta
