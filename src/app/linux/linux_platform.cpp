#include "app/linux/linux_platform.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "movie/failure.hpp"
#include "movie/private_folder.hpp"

namespace vorlenta {

NativePath LinuxPlatform::ProgramPath() const {
    return std::filesystem::read_symlink("/proc/self/exe").native();
}

// A folder where another user could rename the player's own is passed over, as other programs
// pass it over; /tmp is the last resort even so, and the private folder refuses it with a message
// when it is not safe either.
NativePath LinuxPlatform::TemporaryFolder() const {
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* folder = std::getenv(variable);
        if (folder != nullptr && *folder != '\0' && IsSafeTemporaryFolder(folder)) {
            return folder;
        }
    }
    return "/tmp";
}

// A relative XDG_DATA_HOME is to be ignored, as the XDG base directory rules say.
NativePath LinuxPlatform::SavesFolder() const {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return JoinPath(data, "vorlenta");
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = ::getpwuid(::getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') {
        throw Failure("cannot find the home folder, where the movie's saves are kept");
    }
    return JoinPath(JoinPath(home, ".local/share"), "vorlenta");
}

}  // namespace vorlenta
