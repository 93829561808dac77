#include "app/gtk/linux_platform.hpp"

#include <cstdlib>

namespace vorlenta {

std::filesystem::path LinuxPlatform::ProgramPath() const {
    return std::filesystem::read_symlink("/proc/self/exe");
}

std::filesystem::path LinuxPlatform::TemporaryFolder() const {
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* folder = std::getenv(variable);
        if (folder != nullptr && *folder != '\0') {
            return folder;
        }
    }
    return "/tmp";
}

}  // namespace vorlenta
