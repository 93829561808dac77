#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "movie/file_error.hpp"
#include "movie/folder_content.hpp"

namespace vorlenta {
namespace {

// More than a movie's file could sensibly be, and what a bundle may hold in all.
constexpr std::uint64_t LargestFile = std::uint64_t{2} << 30;

bool IsPlainRelativePath(std::string_view path) {
    if (path.empty()) return false;
    while (true) {
        const std::string_view part = path.substr(0, path.find('/'));
        if (part.empty() || part == "." || part == ".." ||
            part.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) {
            return false;
        }
        if (part.size() == path.size()) return true;
        path.remove_prefix(part.size() + 1);
    }
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Without openat2 (a kernel before 5.6, or a sandbox that filters it): part by part, following
// no link at all, which leaves out links that would have stayed inside too.
int OpenWithoutLinks(int folder, const std::string& path, int flags) {
    Descriptor at(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (at.get() < 0) return -1;
    std::string_view rest = path;
    while (true) {
        const std::size_t slash = rest.find('/');
        const std::string part(rest.substr(0, slash));
        if (slash == std::string_view::npos) {
            return ::openat(at.get(), part.c_str(), flags | O_NOFOLLOW);
        }
        Descriptor next(
            ::openat(at.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) return -1;
        at = std::move(next);
        rest.remove_prefix(slash + 1);
    }
}

// Beneath the folder's descriptor: no "..", absolute link or magic link of /proc can take the
// open outside it, whatever a link inside it says; and a folder renamed or replaced meanwhile
// redirects nothing.
int OpenBeneath(int folder, const std::string& path, int flags) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how);
    if (fd < 0 && (errno == ENOSYS || errno == EPERM)) return OpenWithoutLinks(folder, path, flags);
    return static_cast<int>(fd);
}

// What the root holds nothing at: not there, a part that is no folder, or a way that leads out.
bool HoldsNothing(int error) {
    return error == ENOENT || error == ENOTDIR || error == EXDEV || error == ELOOP ||
           error == ENAMETOOLONG || error == ENXIO || error == EISDIR;
}

class LinuxFolderContent final : public ContentSource {
public:
    explicit LinuxFolderContent(const NativePath& folder)
        : path_(folder), folder_(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
        if (folder_.get() < 0) ThrowFileError("open the folder", folder, errno);
    }

    std::optional<std::vector<std::byte>> Read(std::string_view path) const override {
        if (!IsPlainRelativePath(path)) return std::nullopt;
        const std::string relative(path);
        const NativePath shown = JoinPath(path_, relative);
        // O_NONBLOCK: a pipe would wait for a writer. O_NOCTTY: a terminal never becomes ours.
        Descriptor file(
            OpenBeneath(folder_.get(), relative, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (file.get() < 0) {
            if (HoldsNothing(errno)) return std::nullopt;
            ThrowFileError("open", shown, errno);
        }
        struct stat status {};
        if (::fstat(file.get(), &status) != 0) ThrowFileError("read", shown, errno);
        if (!S_ISREG(status.st_mode)) return std::nullopt;
        if (static_cast<std::uint64_t>(status.st_size) > LargestFile) {
            ThrowFileError("read", shown, "it is larger than 2 GiB");
        }
        std::vector<std::byte> bytes(static_cast<std::size_t>(status.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) ThrowFileError("read", shown, errno);
            if (got == 0) {
                bytes.resize(done);
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        return bytes;
    }

private:
    NativePath path_;
    Descriptor folder_;
};

}  // namespace

std::unique_ptr<ContentSource> OpenFolderContent(const NativePath& folder) {
    return std::make_unique<LinuxFolderContent>(folder);
}

}  // namespace vorlenta
