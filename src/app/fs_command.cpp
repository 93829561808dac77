/*
 * Turns the text of a movie's FSCommand into values to branch on: the name by a search through a
 * fixed table, a switch's argument by direct comparison. Both use one case-blind comparison and
 * report unknown text in their result.
 */
#include "app/fs_command.hpp"

#include <array>
#include <utility>

namespace vorlenta {
namespace {

// Names must be in lower case here, since only the movie's text is folded.
constexpr std::array<std::pair<std::string_view, FsCommand>, 6> Commands{{
    {"quit", FsCommand::Quit},
    {"fullscreen", FsCommand::FullScreen},
    {"allowscale", FsCommand::AllowScale},
    {"showmenu", FsCommand::ShowMenu},
    {"trapallkeys", FsCommand::TrapAllKeys},
    {"exec", FsCommand::Exec},
}};

// ASCII only: a movie's other letters never make one of the names.
bool EqualsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    // This check also keeps lowerCase[i] in range below.
    if (text.size() != lowerCase.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c =
            text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lowerCase[i]) return false;
    }
    return true;
}

}  // namespace

FsCommand ReadFsCommand(std::string_view name) {
    for (const auto& [known, command] : Commands) {
        if (EqualsIgnoringCase(name, known)) return command;
    }
    return FsCommand::Unknown;
}

// Nothing is trimmed: "TRUE" reads as true, but "true " gives no answer.
std::optional<bool> ReadFsCommandSwitch(std::string_view argument) {
    if (argument == "1" || EqualsIgnoringCase(argument, "true")) return true;
    if (argument == "0" || EqualsIgnoringCase(argument, "false")) return false;
    return std::nullopt;
}

}  // namespace vorlenta
