#pragma once

#include "app/platform.hpp"

namespace vorlenta {

// The running program is /proc/self/exe; the temporary movie goes to the user's runtime folder,
// else to TMPDIR, else to /tmp, skipping a folder where others could rename what is made.
class LinuxPlatform final : public Platform {
public:
    NativePath ProgramPath() const override;
    NativePath TemporaryFolder() const override;
};

}  // namespace vorlenta
