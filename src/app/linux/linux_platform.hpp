#pragma once

#include "app/platform.hpp"

namespace vorlenta {

// The running program is /proc/self/exe; the temporary movie goes to the user's runtime folder,
// else to TMPDIR, else to /tmp, skipping a folder where others could rename what is made.
class LinuxPlatform final : public Platform {
public:
    NativePath ProgramPath() const override;
    NativePath TemporaryFolder() const override;
    // Where the movies' saves are kept: $XDG_DATA_HOME/vorlenta, by default
    // ~/.local/share/vorlenta. Throws Failure when there is no home folder to find.
    NativePath SavesFolder() const;
};

}  // namespace vorlenta
