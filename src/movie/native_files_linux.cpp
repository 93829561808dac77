// The files of src/movie on Linux (copy_file_range is Linux's own).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "movie/file_copy.hpp"
#include "movie/file_error.hpp"
#include "movie/file_presence.hpp"
#include "movie/input_file.hpp"
#include "movie/own_folder.hpp"
#include "movie/private_folder.hpp"
#include "movie/replacement_file.hpp"

namespace vorlenta {
namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::vector<std::string> NamesIn(int folder) {
    std::vector<std::string> names;
    const int listing = ::dup(folder);
    if (listing < 0) return names;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

// Deletes everything inside the open folder; a link is deleted, never followed.
void RemoveContents(int folder) noexcept {
    for (const std::string& name : NamesIn(folder)) {
        if (::unlinkat(folder, name.c_str(), 0) == 0) continue;
        const int inner = ::openat(folder, name.c_str(), FolderFlags);
        if (inner < 0) continue;
        RemoveContents(inner);
        ::close(inner);
        ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
    }
}

// True when the open folder is still `name` in `parent`: not removed, renamed or replaced since.
bool StillAt(int folder, int parent, const NativePath& name) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(folder, &opened) == 0 &&
           ::fstatat(parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The kernel resolves a path that starts here through the descriptor that follows, as openat
// does, whatever the descriptor's folder is called now.
constexpr std::string_view ThroughDescriptor = "/proc/self/fd/";

}  // namespace

NativePath PathFromUtf8(std::string_view utf8) {
    return NativePath(utf8);
}

// Names are taken to be UTF-8 already, as the desktop writes them. A path through a folder's
// descriptor is shown by the folder's name, as the user knows it.
std::string DisplayPath(const NativePath& path) {
    if (!path.starts_with(ThroughDescriptor)) return path;
    const std::size_t end = path.find('/', ThroughDescriptor.size());
    const NativePath link = path.substr(0, end);
    std::string folder(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.c_str(), folder.data(), folder.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= folder.size()) return path;
    folder.resize(static_cast<std::size_t>(length));
    return end == NativePath::npos ? folder : folder + path.substr(end);
}

bool FileExists(const NativePath& path) noexcept {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}

bool RemoveFile(const NativePath& path) noexcept {
    return ::unlink(path.c_str()) == 0;
}

InputFile::InputFile(const NativePath& path) : path_(path) {
    // O_NONBLOCK: opening a pipe waits for a writer, which may never come; a regular file opens at
    // once either way, and only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) ThrowFileError("open", path, errno);
    handle_ = fd;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        ThrowFileError("read", path, error);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        if (S_ISDIR(status.st_mode)) ThrowFileError("read", path, EISDIR);
        ThrowFileError("read", path, "it is not a regular file");
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        ThrowFileError("read", path, error);
    }
    size_ = static_cast<std::uint64_t>(status.st_size);
}

InputFile::~InputFile() {
    ::close(static_cast<int>(handle_));
}

std::size_t InputFile::ReadSomeAt(std::uint64_t offset, std::span<std::byte> buffer) {
    for (;;) {
        const ssize_t got = ::pread(static_cast<int>(handle_), buffer.data(), buffer.size(),
                                    static_cast<off_t>(offset));
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) ThrowFileError("read", path_, errno);
    }
}

ReplacementFile::ReplacementFile(const NativePath& target, FileAccess access) : target_(target) {
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0777;
    // O_EXCL: a name someone else just created (or planted as a link) is never reused.
    for (int attempt = 0; attempt < 16; ++attempt) {
        partial_ = PartialPathFor(target_);
        const int fd = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            handle_ = fd;
            open_ = true;
            return;
        }
        if (errno != EEXIST) ThrowFileError("write", target_, errno);
    }
    ThrowFileError("write", target_, EEXIST);
}

ReplacementFile::~ReplacementFile() {
    Discard();
}

void ReplacementFile::Write(std::span<const std::byte> bytes) {
    const int fd = static_cast<int>(handle_);
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            ThrowFileError("write", target_, errno);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

void ReplacementFile::CopyFrom(InputFile& from, std::uint64_t offset, std::uint64_t length) {
    // The kernel copies without bringing the bytes into this process, as cp does; where it
    // cannot (another file system, an old kernel) or fails, the copy goes through a buffer.
    auto in = static_cast<off_t>(offset);
    while (length > 0) {
        const std::size_t chunk = std::min<std::uint64_t>(length, std::size_t{1} << 30);
        const ssize_t copied = ::copy_file_range(static_cast<int>(from.NativeHandle()), &in,
                                                 static_cast<int>(handle_), nullptr, chunk, 0);
        if (copied > 0) {
            length -= static_cast<std::uint64_t>(copied);
        } else if (copied == 0) {
            ThrowFileError("read", from.Path(), "the file ended sooner than its size said");
        } else if (errno == EINTR) {
            continue;
        } else {
            // The kernel's error does not say which side failed, and the buffer's reads and
            // writes do: a failure that was not the kernel's way of copying comes back from the
            // side it belongs to.
            CopyThroughBuffer(from, static_cast<std::uint64_t>(in), length, *this);
            return;
        }
    }
}

void ReplacementFile::CommitDurably() {
    while (::fsync(static_cast<int>(handle_)) != 0) {
        if (errno != EINTR) ThrowFileError("write", target_, errno);
    }
    Commit();
}

void ReplacementFile::Commit() {
    const int fd = static_cast<int>(handle_);
    open_ = false;
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(partial_.c_str());
        ThrowFileError("write", target_, error);
    }
    if (::rename(partial_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        ::unlink(partial_.c_str());
        ThrowFileError("write", target_, error);
    }
}

namespace {

// Another user could rename what this one makes in a folder that they own, or in one they may
// write whose sticky bit does not keep them to their own entries.
bool KeepsEntriesToTheirOwners(const struct stat& folder) {
    const bool ownedByUs = folder.st_uid == ::geteuid() || folder.st_uid == 0;
    const bool othersMayWrite = (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return S_ISDIR(folder.st_mode) && ownedByUs && (!othersMayWrite || (folder.st_mode & S_ISVTX));
}

}  // namespace

bool IsSafeTemporaryFolder(const NativePath& folder) noexcept {
    struct stat status {};
    return ::stat(folder.c_str(), &status) == 0 && KeepsEntriesToTheirOwners(status);
}

PrivateFolder::PrivateFolder(const NativePath& temporaryFolder) {
    const int parent = ::open(temporaryFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) ThrowFileError("write", temporaryFolder, errno);
    struct stat status {};
    if (::fstat(parent, &status) != 0 || !KeepsEntriesToTheirOwners(status)) {
        ::close(parent);
        ThrowFileError("write", temporaryFolder,
                       "other users may rename what is made there; set TMPDIR to a folder of "
                       "your own");
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        path_ = NewPrivateFolderPath(temporaryFolder);
        const NativePath name = FileName(path_);
        if (::mkdirat(parent, name.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            const int error = errno;
            ::close(parent);
            ThrowFileError("write", path_, error);
        }
        const int folder = ::openat(parent, name.c_str(), FolderFlags);
        // A copy clearing leftovers may have taken the folder between mkdir and the lock, which
        // it does only while nobody holds it: then another name is tried.
        if (folder >= 0 && ::flock(folder, LOCK_EX | LOCK_NB) == 0 &&
            StillAt(folder, parent, name) && ::fchmod(folder, 0700) == 0) {
            lock_ = folder;
            parent_ = parent;
            return;
        }
        if (folder >= 0) ::close(folder);
    }
    ::close(parent);
    ThrowFileError("write", path_, EEXIST);
}

// Whatever now has the folder's name is left alone unless it is still this folder: the folder
// itself is emptied through its descriptor wherever it is.
PrivateFolder::~PrivateFolder() {
    const int folder = static_cast<int>(lock_);
    const int parent = static_cast<int>(parent_);
    const NativePath name = FileName(path_);
    RemoveContents(folder);
    if (StillAt(folder, parent, name)) ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    ::close(folder);
    ::close(parent);
}

NativePath PrivateFolder::FilePath(const NativePath& name) const {
    return std::string(ThroughDescriptor) + std::to_string(lock_) + "/" + name;
}

void ClearLeftoverFolders(const NativePath& temporaryFolder) noexcept {
    const int parent = ::open(temporaryFolder.c_str(), FolderFlags);
    if (parent < 0) return;
    for (const std::string& name : NamesIn(parent)) {
        if (!IsPrivateFolderName(name)) continue;
        const int folder = ::openat(parent, name.c_str(), FolderFlags);
        if (folder < 0) continue;
        struct stat status {};
        // Held locked, its copy still runs; the lock is kept while the folder goes, so that no
        // copy can take it meanwhile.
        if (::fstat(folder, &status) == 0 && status.st_uid == ::geteuid() &&
            ::flock(folder, LOCK_EX | LOCK_NB) == 0 && StillAt(folder, parent, name)) {
            RemoveContents(folder);
            ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
        }
        ::close(folder);
    }
    ::close(parent);
}

void MakeOwnFolder(const NativePath& folder) {
    if (::mkdir(folder.c_str(), 0700) == 0) return;
    if (errno == ENOENT) {
        const NativePath parent = ParentPath(folder);
        if (!parent.empty() && parent != folder) {
            MakeOwnFolder(parent);
            if (::mkdir(folder.c_str(), 0700) == 0) return;
        }
    }
    const int error = errno;
    struct stat status {};
    if (error == EEXIST && ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return;
    ThrowFileError("write", folder, error);
}

bool RenameWithoutReplacing(const NativePath& from, const NativePath& to) noexcept {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

void ReplacementFile::Discard() noexcept {
    if (!open_) return;
    open_ = false;
    ::close(static_cast<int>(handle_));
    ::unlink(partial_.c_str());
}

}  // namespace vorlenta
