#pragma once

#include <optional>
#include <string_view>

namespace vorlenta {

// The FSCommands a movie made for a projector sends, and what the player reads in them. Every
// other command is Unknown.
enum class FsCommand { Quit, FullScreen, AllowScale, ShowMenu, TrapAllKeys, Exec, Unknown };

// The command's name, in any case.
FsCommand ReadFsCommand(std::string_view name);

// A switch's argument: "true" or "1", "false" or "0", in any case; anything else is no answer.
std::optional<bool> ReadFsCommandSwitch(std::string_view argument);

}  // namespace vorlenta
