#include "app/linux/linux_platform.hpp"

#include <cstdlib>
#include <filesystem>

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

}  // namespace vorlenta
