#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vorlenta::pack {

// What packing the files dropped on vorlenta-pack.exe came to: the text of the one message box
// that says so, and whether any file failed.
struct DropOutcome {
    std::string message;
    bool failed = false;
};

// The player file made of a dropped file or folder: `<name>.exe` beside it, or `<name>-player.exe`
// when the dropped file has that name itself (an old projector).
std::filesystem::path PlayerFileBeside(const std::filesystem::path& dropped);

// Packs each dropped file (UTF-8 paths: a movie, a projector, a player file, or a Ruffle bundle,
// folder or .ruf) for 32-bit Windows beside itself, going on after a failure. An existing file in
// the way is replaced only when it is a player file itself.
DropOutcome PackDroppedFiles(const std::vector<std::string>& files);

}  // namespace vorlenta::pack
