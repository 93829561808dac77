/*
 * Takes the running program's path from the kernel and a temporary folder from the environment.
 */
#include "app/gtk/linux_platform.hpp"

#include <cstdlib>
#include <filesystem>

namespace vorlenta {

NativePath LinuxPlatform::ProgramPath() const {
    // Throws filesystem_error if the link cannot be read.
    return std::filesystem::read_symlink("/proc/self/exe").native();
}

NativePath LinuxPlatform::TemporaryFolder() const {
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* folder = std::getenv(variable);
        // A variable set but empty counts as unset.
        if (folder != nullptr && *folder != '\0') {
            return folder;
        }
    }
    return "/tmp";
}

}  // namespace vorlenta
