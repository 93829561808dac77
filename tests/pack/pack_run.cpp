/*
 * Runs a command-line tool through the shell and hands back its exit status and both output
 * streams, which travel through files in the scratch folder. A further run with the same folder
 * overwrites those files.
 */
#include "pack_run.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vorlenta::test {
namespace {

std::string Quote(std::string_view text) {
    std::string quoted = "'";
    // A quote in the text ends the string, adds an escaped quote and starts the string again: it's
    // becomes 'it'\''s'.
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Outcome RunPack(const std::filesystem::path& folder, const std::filesystem::path& scratch,
                const std::vector<std::string>& args, const std::filesystem::path& tool,
                std::optional<uid_t> user) {
    std::string command = "cd " + Quote(folder.string()) + " && timeout -s KILL 300 ";
    if (user) {
        const std::string id = std::to_string(*user);
        command += "setpriv --reuid=" + id + " --regid=" + id + " --clear-groups ";
    }
    command += Quote(tool.string());
    for (const auto& arg : args) command += " " + Quote(arg);
    const auto out = scratch / "out";
    const auto err = scratch / "err";
    command += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
    const int raw = std::system(command.c_str());
    // -1 marks a shell that ended without an exit status.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(out), ReadText(err)};
}

}  // namespace vorlenta::test
