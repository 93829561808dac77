#include <dirent.h>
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

#include "movie/bundle_entry_name.hpp"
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

// The name in `folder` that `part` means when it differs only in case, as a movie made for the
// projector on Windows may name it: one that folds alike and is the only one that does. Names
// that could not be a bundle's are never taken.
std::optional<std::string> NameInAnyCase(int folder, const std::string& part) {
    if (EntryNameProblem(part)) return std::nullopt;
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return std::nullopt;
    DIR* names = ::fdopendir(listed);
    if (names == nullptr) {
        ::close(listed);
        return std::nullopt;
    }
    const std::string folded = FoldedEntryName(part);
    std::optional<std::string> found;
    int matches = 0;
    while (const dirent* entry = ::readdir(names)) {
        const std::string_view name = entry->d_name;
        if (!EntryNameProblem(name) && FoldedEntryName(name) == folded) {
            found = std::string(name);
            ++matches;
        }
    }
    ::closedir(names);
    return matches == 1 ? found : std::nullopt;
}

// `path` with each part that is not there by its own name given the name it has in another case;
// nullopt where some part is in no case. Every folder on the way is opened beneath `folder`.
std::optional<std::string> PathInAnyCase(int folder, std::string_view path) {
    Descriptor at(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    std::string found;
    while (at.get() >= 0) {
        const std::size_t slash = path.find('/');
        std::string part(path.substr(0, slash));
        struct stat status {};
        if (::fstatat(at.get(), part.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            std::optional<std::string> named = NameInAnyCase(at.get(), part);
            if (!named) return std::nullopt;
            part = std::move(*named);
        }
        found += part;
        if (slash == std::string_view::npos) return found;
        found += '/';
        at = Descriptor(OpenBeneath(folder, found, O_PATH | O_DIRECTORY | O_CLOEXEC));
        path.remove_prefix(slash + 1);
    }
    return std::nullopt;
}

class LinuxFolderContent final : public ContentSource {
public:
    explicit LinuxFolderContent(const NativePath& folder)
        : path_(folder), folder_(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
        if (folder_.get() < 0) ThrowFileError("open the folder", folder, errno);
    }

    // The file at `path`, or at a path that differs from it only in case.
    std::optional<std::vector<std::byte>> Read(std::string_view path) const override {
        if (!IsPlainRelativePath(path)) return std::nullopt;
        std::string relative(path);
        Descriptor file(Open(relative));
        if (file.get() < 0 && errno == ENOENT) {
            std::optional<std::string> named = PathInAnyCase(folder_.get(), path);
            if (!named) return std::nullopt;
            relative = std::move(*named);
            file = Open(relative);
        }
        const NativePath shown = JoinPath(path_, relative);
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
    // O_NONBLOCK: a pipe would wait for a writer. O_NOCTTY: a terminal never becomes ours.
    Descriptor Open(const std::string& relative) const {
        return Descriptor(
            OpenBeneath(folder_.get(), relative, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    }

    NativePath path_;
    Descriptor folder_;
};

}  // namespace

std::unique_ptr<ContentSource> OpenFolderContent(const NativePath& folder) {
    return std::make_unique<LinuxFolderContent>(folder);
}

}  // namespace vorlenta
