#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "movie/file_error.hpp"
#include "movie/folder_content.hpp"
#include "movie/wide_text_win32.hpp"

namespace vorlenta {
namespace {

// More than a movie's file could sensibly be, and what a bundle may hold in all.
constexpr std::uint64_t LargestFile = std::uint64_t{2} << 30;

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

bool IsDeviceName(std::wstring_view part) {
    // A device answers to its name with any extension, in any case: "nul.txt", "COM1.swf".
    std::wstring stem(part.substr(0, part.find(L'.')));
    for (wchar_t& c : stem) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
        if (stem == device) return true;
    }
    return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) &&
           stem[3] >= L'0' && stem[3] <= L'9';
}

// Plain names only: no drive, stream or device, nothing Windows would trim or read as a
// wildcard, and no part that climbs.
bool IsPlainPart(std::wstring_view part) {
    if (part.empty() || part == L"." || part == L".." || part.back() == L'.' ||
        part.back() == L' ' || IsDeviceName(part)) {
        return false;
    }
    for (wchar_t c : part) {
        if (c < 0x20 || std::wstring_view(L"<>:\"\\|?*").find(c) != std::wstring_view::npos) {
            return false;
        }
    }
    return true;
}

// The folder's path as the system resolves it, without the "\\?\" it is given with.
std::wstring FinalPath(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length);
    }
}

bool IsBelow(const std::wstring& path, const std::wstring& folder) {
    if (path.size() <= folder.size() + 1 || path[folder.size()] != L'\\') return false;
    return CompareStringOrdinal(path.data(), static_cast<int>(folder.size()), folder.data(),
                                static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

class WindowsFolderContent final : public ContentSource {
public:
    // Held open without FILE_SHARE_DELETE, so that nobody renames it aside and puts another in
    // its place while the player runs.
    explicit WindowsFolderContent(const NativePath& folder)
        : path_(folder),
          folder_(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {
        if (folder_.get() == INVALID_HANDLE_VALUE) {
            ThrowFileError("open the folder", folder,
                           "Windows error " + std::to_string(GetLastError()));
        }
        resolved_ = FinalPath(folder_.get());
        if (resolved_.empty()) ThrowFileError("open the folder", folder, "it has no path");
    }

    std::optional<std::vector<std::byte>> Read(std::string_view path) const override {
        if (path.find('\0') != std::string_view::npos) return std::nullopt;
        std::wstring relative = WideFromUtf8(path);
        for (std::size_t start = 0;;) {
            const std::size_t slash = relative.find(L'/', start);
            if (!IsPlainPart(std::wstring_view(relative).substr(start, slash - start))) {
                return std::nullopt;
            }
            if (slash == std::wstring::npos) break;
            relative[slash] = L'\\';
            start = slash + 1;
        }
        const NativePath file = JoinPath(path_, relative);
        // The last part itself, not what a link there names: a link is no file of the folder's.
        Handle opened(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (opened.get() == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                error == ERROR_INVALID_NAME || error == ERROR_DIRECTORY ||
                error == ERROR_ACCESS_DENIED || error == ERROR_CANT_ACCESS_FILE) {
                return std::nullopt;
            }
            ThrowFileError("open", file, "Windows error " + std::to_string(error));
        }
        BY_HANDLE_FILE_INFORMATION information{};
        if (GetFileType(opened.get()) != FILE_TYPE_DISK ||
            !GetFileInformationByHandle(opened.get(), &information) ||
            (information.dwFileAttributes &
             (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) !=
                0) {
            return std::nullopt;
        }
        // A junction or link on the way may have led elsewhere: what was opened must lie below
        // the folder as the system resolves both.
        if (!IsBelow(FinalPath(opened.get()), resolved_)) return std::nullopt;
        const std::uint64_t size =
            (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
        if (size > LargestFile) ThrowFileError("read", file, "it is larger than 2 GiB");
        std::vector<std::byte> bytes(static_cast<std::size_t>(size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            DWORD got = 0;
            if (!ReadFile(opened.get(), bytes.data() + done,
                          static_cast<DWORD>(bytes.size() - done), &got, nullptr)) {
                ThrowFileError("read", file, "Windows error " + std::to_string(GetLastError()));
            }
            if (got == 0) {
                bytes.resize(done);
                break;
            }
            done += got;
        }
        return bytes;
    }

private:
    NativePath path_;
    Handle folder_;
    std::wstring resolved_;
};

}  // namespace

std::unique_ptr<ContentSource> OpenFolderContent(const NativePath& folder) {
    return std::make_unique<WindowsFolderContent>(folder);
}

}  // namespace vorlenta
