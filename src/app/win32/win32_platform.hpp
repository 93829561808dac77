#pragma once

#include "app/platform.hpp"

namespace vorlenta {

// The program's path and the temporary folder from the wide Windows functions, whatever their
// length, so that no name outside the ANSI code page is mangled and no long path is cut.
class Win32Platform final : public Platform {
public:
    NativePath ProgramPath() const override;
    NativePath TemporaryFolder() const override;
    // Where the movies' saves are kept: %APPDATA%\Vorlenta, in the roaming profile, where Flash
    // Player kept its own. Throws Failure when APPDATA is not set.
    NativePath SavesFolder() const;
};

}  // namespace vorlenta
