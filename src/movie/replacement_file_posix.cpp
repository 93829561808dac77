/*
 * Writes a replacement under a partial name beside the target and renames it into place on POSIX
 * systems. The constructor opens the partial file, Write appends to it, and Commit flushes, closes
 * and renames it, in that order. While open_ is set, the destructor still has to close and remove
 * the partial file.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "movie/file_error.hpp"
#include "movie/replacement_file.hpp"

namespace vorlenta {

ReplacementFile::ReplacementFile(const std::filesystem::path& target, FileAccess access)
    : target_(target) {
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
        // Only a taken name is worth another try with a new random one.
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
        // write may take fewer bytes than asked, so the rest goes round again.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

void ReplacementFile::Commit() {
    const int fd = static_cast<int>(handle_);
    // Without the flush a crash soon after the rename could leave an empty file under the name.
    if (::fsync(fd) != 0) ThrowFileError("write", target_, errno);
    // Cleared before close, so that the destructor cannot close the same number again after
    // another file has received it. From here on a failure must remove the partial file itself.
    open_ = false;
    if (::close(fd) != 0) {
        // Saved first, because unlink may change errno.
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

void ReplacementFile::Discard() noexcept {
    if (!open_) return;
    open_ = false;
    ::close(static_cast<int>(handle_));
    ::unlink(partial_.c_str());
}

}  // namespace vorlenta
