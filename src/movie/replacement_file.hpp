#pragma once

#include <cstdint>
#include <span>

#include "movie/native_path.hpp"

namespace vorlenta {

enum class FileAccess {
    OwnerOnly,   // read and write for the owner only (POSIX 0600)
    Executable,  // a program: 0777 less the umask on POSIX
};

// A name beside `target` for a partly written replacement: hidden, and random so that two writers
// never share it (process ids are reused too soon to be unique).
NativePath PartialPathFor(const NativePath& target);

class InputFile;

// A fresh, uniquely named file beside `target` that takes the target's place only when Commit
// succeeds, so no reader ever sees a partly written file under the target's name. A symbolic link
// at the target is replaced, never followed. Destroyed uncommitted, the file is removed.
class ReplacementFile {
public:
    ReplacementFile(const NativePath& target, FileAccess access);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    void Write(std::span<const std::byte> bytes);

    // Appends `length` bytes of `from`, starting at `offset`, without holding them in memory.
    void CopyFrom(InputFile& from, std::uint64_t offset, std::uint64_t length);

    // Renames the file over the target. It is not flushed to disk first: the rename alone keeps
    // an interrupted program from leaving a partial file under the name, and what survives an
    // operating-system crash does not matter for a copy made again at every start.
    void Commit();
    // Commit, with the file's bytes on the disk before the rename, so that not even a power loss
    // leaves the target empty: for what is not made again at the next start.
    void CommitDurably();

private:
    void Discard() noexcept;

    NativePath target_;
    NativePath partial_;
    std::intptr_t handle_;
    bool open_ = false;
};

}  // namespace vorlenta
