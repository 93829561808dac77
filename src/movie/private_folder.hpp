#pragma once

#include <cstdint>
#include <string_view>

#include "movie/native_path.hpp"

namespace vorlenta {

// The folders of running players in the user's temporary folder: this prefix and 16 random
// hexadecimal digits.
inline constexpr std::string_view PrivateFolderPrefix = "vorlenta-";

// True for a name that PrivateFolder gives its folders.
bool IsPrivateFolderName(std::string_view name);

// A fresh name of that form inside `temporaryFolder`.
NativePath NewPrivateFolderPath(const NativePath& temporaryFolder);

// The folder that one running player makes for itself inside the user's temporary folder, so
// that no other copy and no other user can replace, block or delete what it writes there. It
// holds a lock on the folder for its whole life: a folder whose lock nobody holds belongs to a
// copy that no longer runs.
class PrivateFolder {
public:
    // Creates the folder under a name that did not exist before (owner-only on POSIX) and locks
    // it. Throws std::runtime_error ("cannot write FOLDER: ...") when it cannot.
    explicit PrivateFolder(const NativePath& temporaryFolder);
    // Deletes the folder with everything in it; a failure is silent.
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const NativePath& Path() const { return path_; }

private:
    NativePath path_;
    std::intptr_t lock_;
};

// Deletes the folders that players which no longer run left in `temporaryFolder`, after a crash
// or a power loss: only folders of PrivateFolder's names that belong to this user and that no one
// holds locked. Links are never followed. Failures are silent: what stays is cleared next time.
void ClearLeftoverFolders(const NativePath& temporaryFolder) noexcept;

}  // namespace vorlenta
