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

// True when no other user can rename or replace what this user makes in `folder`: it belongs to
// this user or the administrator, and if others may write in it, its sticky bit keeps each to
// their own entries, as in /tmp. Always true on Windows, whose temporary folder is the user's own.
bool IsSafeTemporaryFolder(const NativePath& folder) noexcept;

// The folder that one running player makes for itself inside the user's temporary folder, so
// that no other copy and no other user can replace, block or delete what it writes there. It
// holds a lock on the folder for its whole life: a folder whose lock nobody holds belongs to a
// copy that no longer runs.
class PrivateFolder {
public:
    // Creates the folder under a name that did not exist before (owner-only on POSIX) and locks
    // it. Throws Failure ("cannot write FOLDER: ...") when it cannot, or when
    // `temporaryFolder` is not safe (IsSafeTemporaryFolder).
    explicit PrivateFolder(const NativePath& temporaryFolder);
    // Deletes the folder with everything in it; a failure is silent.
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Where the folder was made, for the user to read.
    const NativePath& Path() const { return path_; }
    // The path by which the player reaches the file `name` in the folder for the folder's life.
    // On POSIX it leads through the folder's open descriptor, as openat does, so that neither a
    // rename of the folder nor another put in its place can redirect it.
    NativePath FilePath(const NativePath& name) const;

private:
    NativePath path_;
    std::intptr_t lock_;
    std::intptr_t parent_ = -1;  // the temporary folder, held open where the system allows
};

// Deletes the folders that players which no longer run left in `temporaryFolder`, after a crash
// or a power loss: only folders of PrivateFolder's names that belong to this user and that no one
// holds locked. Links are never followed. Failures are silent: what stays is cleared next time.
void ClearLeftoverFolders(const NativePath& temporaryFolder) noexcept;

}  // namespace vorlenta
