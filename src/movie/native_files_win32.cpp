// The files of src/movie on Windows.
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "movie/file_copy.hpp"
#include "movie/file_error.hpp"
#include "movie/file_presence.hpp"
#include "movie/input_file.hpp"
#include "movie/own_folder.hpp"
#include "movie/private_folder.hpp"
#include "movie/replacement_file.hpp"
#include "movie/wide_text_win32.hpp"

namespace vorlenta {
namespace {

// Turns an error code into UTF-8 text for a failure message. The system allocates the buffer
// itself, so the address of `text` is passed where a buffer would go, and the buffer is released
// with LocalFree once copied. A code the system has no text for, say 12345, becomes "error 12345".
std::string SystemMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0) return "error " + std::to_string(error);
    std::wstring wide(text, length);
    LocalFree(text);
    // System texts end in a full stop and a line break, which would break up a longer message:
    // "Access is denied.\r\n" becomes "Access is denied".
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.')) {
        wide.pop_back();
    }
    return Utf8FromWide(wide);
}

// Must come straight after the failed call, as cleanup in between may overwrite the thread's last
// error. Where a handle has to be closed or a file deleted first, the callers save the code and
// pass it to SystemMessage themselves.
[[noreturn]] void ThrowLastError(std::string_view what, const NativePath& path) {
    ThrowFileError(what, path, SystemMessage(GetLastError()));
}

// Held open by the running copy without FILE_SHARE_DELETE, so that nobody can delete it: while it
// exists undeletable, the folder's copy still runs.
constexpr const wchar_t* LockFileName = L"running.lock";

// CREATE_NEW fails when the lock file is there already, so of several copies trying at once only
// one gets a handle. The caller owns the handle and must test it against INVALID_HANDLE_VALUE.
HANDLE CreateLock(const NativePath& folder) {
    return CreateFileW(JoinPath(folder, LockFileName).c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
}

// Deletes everything inside `folder` that can be deleted; a link is deleted, never followed.
void RemoveContents(const NativePath& folder) noexcept {
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(JoinPath(folder, L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring_view name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const NativePath path = JoinPath(folder, name);
        const bool isFolder = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        const bool isLink = entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
        // Windows refuses to delete a read-only file, so the attribute goes first.
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
            SetFileAttributesW(path.c_str(), entry.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
        }
        if (isFolder) {
            // RemoveDirectoryW takes only an empty folder, so the contents go first. For a link it
            // removes the link itself, and going into it would delete files that lie elsewhere.
            if (!isLink) RemoveContents(path);
            RemoveDirectoryW(path.c_str());
        } else {
            DeleteFileW(path.c_str());
        }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

}  // namespace

std::string DisplayPath(const NativePath& path) {
    return Utf8FromWide(path);
}

NativePath PathFromUtf8(std::string_view utf8) {
    return WideFromUtf8(utf8);
}

// True for a folder as well; false on any failure to read the attributes, not only when nothing is
// there.
bool FileExists(const NativePath& path) noexcept {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool RemoveFile(const NativePath& path) noexcept {
    return DeleteFileW(path.c_str()) != 0;
}

InputFile::InputFile(const NativePath& path) : path_(path) {
    // Shared with every other reader and writer: the player reads its own running program file.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) ThrowLastError("open", path);
    handle_ = reinterpret_cast<std::intptr_t>(file);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        // The destructor does not run for an object whose constructor throws, so the handle is
        // closed here, after the error code is saved from being overwritten.
        const DWORD error = GetLastError();
        CloseHandle(file);
        ThrowFileError("read", path, SystemMessage(error));
    }
    size_ = static_cast<std::uint64_t>(size.QuadPart);
}

InputFile::~InputFile() {
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::size_t InputFile::ReadSomeAt(std::uint64_t offset, std::span<std::byte> buffer) {
    // The position travels with the call, in two 32-bit halves: offset 0x100000010 gives Offset
    // 0x10 and OffsetHigh 1.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    // ReadFile counts in 32 bits, so one call asks for at most 1 GiB. A larger buffer comes back
    // partly filled, and the caller has to go on from the count returned.
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buffer.data(), wanted, &got, &at)) {
        // With an explicit position, reading at or past the end is reported as an error; here it
        // becomes a count of 0.
        if (GetLastError() == ERROR_HANDLE_EOF) return 0;
        ThrowLastError("read", path_);
    }
    return got;
}

ReplacementFile::ReplacementFile(const NativePath& target, FileAccess) : target_(target) {
    // CREATE_NEW: a name someone else just created is never reused.
    for (int attempt = 0; attempt < 16; ++attempt) {
        partial_ = PartialPathFor(target_);
        // Share mode 0 keeps everyone else from opening the partial file until it is closed.
        const HANDLE file = CreateFileW(partial_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            handle_ = reinterpret_cast<std::intptr_t>(file);
            open_ = true;
            return;
        }
        // Only a taken name is worth another attempt; any other error would come back with the
        // next name too. Messages name the target, the file the user knows, not the partial one.
        if (GetLastError() != ERROR_FILE_EXISTS) ThrowLastError("write", target_);
    }
    ThrowLastError("write", target_);
}

ReplacementFile::~ReplacementFile() {
    Discard();
}

void ReplacementFile::Write(std::span<const std::byte> bytes) {
    const HANDLE file = reinterpret_cast<HANDLE>(handle_);
    // Each round writes at most 1 GiB, as WriteFile counts in 32 bits, and moves on by what was
    // really written: 2.5 GiB takes at least three calls.
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr))
            ThrowLastError("write", target_);
        bytes = bytes.subspan(written);
    }
}

void ReplacementFile::CopyFrom(InputFile& from, std::uint64_t offset, std::uint64_t length) {
    CopyThroughBuffer(from, offset, length, *this);
}

void ReplacementFile::Commit() {
    const HANDLE file = reinterpret_cast<HANDLE>(handle_);
    // Cleared before anything can throw, so that Discard, which the destructor calls, does not
    // close the handle a second time.
    open_ = false;
    // The file was opened without sharing, so the rename below would fail while this handle is
    // open.
    CloseHandle(file);
    if (!MoveFileExW(partial_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const DWORD error = GetLastError();
        DeleteFileW(partial_.c_str());
        ThrowFileError("write", target_, SystemMessage(error));
    }
}

void ReplacementFile::CommitDurably() {
    // The bytes are flushed before the rename, so that the target's name does not come to stand
    // for data not yet on disk. If the flush fails, `open_` is still true and the destructor
    // removes the partial file.
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(handle_))) ThrowLastError("write", target_);
    Commit();
}

// The user's own rights are what a new folder in their profile inherits.
void MakeOwnFolder(const NativePath& folder) {
    if (CreateDirectoryW(folder.c_str(), nullptr)) return;
    // Missing folders are made from the top down: with only C:\a there, C:\a\b\c first makes
    // C:\a\b and then tries again. A root is its own parent, which ends the recursion.
    if (GetLastError() == ERROR_PATH_NOT_FOUND) {
        const NativePath parent = ParentPath(folder);
        if (!parent.empty() && parent != folder) {
            MakeOwnFolder(parent);
            if (CreateDirectoryW(folder.c_str(), nullptr)) return;
        }
    }
    // Read before GetFileAttributesW can overwrite it. A folder that another process made in the
    // meantime is accepted, but a file of that name is a failure.
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return;
    }
    ThrowFileError("write", folder, SystemMessage(error));
}

bool RenameWithoutReplacing(const NativePath& from, const NativePath& to) noexcept {
    // Without flags the move neither replaces what is at `to` nor copies to another volume; both
    // cases give false.
    return MoveFileExW(from.c_str(), to.c_str(), 0) != 0;
}

PrivateFolder::PrivateFolder(const NativePath& temporaryFolder) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        path_ = NewPrivateFolderPath(temporaryFolder);
        if (!CreateDirectoryW(path_.c_str(), nullptr)) {
            if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
            ThrowLastError("write", path_);
        }
        // A copy clearing leftovers may have taken the folder between its creation and the
        // lock, by making the lock itself: then another name is tried.
        const HANDLE lock = CreateLock(path_);
        if (lock != INVALID_HANDLE_VALUE) {
            lock_ = reinterpret_cast<std::intptr_t>(lock);
            return;
        }
    }
    ThrowLastError("write", path_);
}

PrivateFolder::~PrivateFolder() {
    // The lock is still held here, so no copy clearing leftovers can step in, and RemoveContents
    // cannot delete the lock file. That file can go only after its handle is closed, and the
    // folder only once it is empty.
    RemoveContents(path_);
    CloseHandle(reinterpret_cast<HANDLE>(lock_));
    DeleteFileW(JoinPath(path_, LockFileName).c_str());
    RemoveDirectoryW(path_.c_str());
}

// The user's temporary folder is their own, and the open lock keeps the folder from being renamed.
bool IsSafeTemporaryFolder(const NativePath&) noexcept {
    return true;
}

NativePath PrivateFolder::FilePath(const NativePath& name) const {
    return JoinPath(path_, name);
}

void ClearLeftoverFolders(const NativePath& temporaryFolder) noexcept {
    std::wstring pattern(PrivateFolderPrefix.begin(), PrivateFolderPrefix.end());
    pattern += L'*';
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(JoinPath(temporaryFolder, pattern).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring_view name = entry.cFileName;
        // Names of ours are ASCII; any other character is kept as one that matches nothing.
        std::string narrow;
        for (const wchar_t c : name) narrow += c < 0x80 ? static_cast<char>(c) : '?';
        const bool isPlainFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                                   !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
        // The search pattern only narrows the listing; IsPrivateFolderName decides. Links are
        // passed over, so that nothing outside the temporary folder is emptied.
        if (!isPlainFolder || !IsPrivateFolderName(narrow)) continue;
        const NativePath folder = JoinPath(temporaryFolder, name);
        // A lock that cannot be deleted is held by a running copy. Without one (deleted here, or
        // never made by a copy that ended before), this copy makes its own, so that no copy can
        // take the folder while it goes.
        if (!DeleteFileW(JoinPath(folder, LockFileName).c_str()) &&
            GetLastError() != ERROR_FILE_NOT_FOUND) {
            continue;
        }
        const HANDLE lock = CreateLock(folder);
        if (lock == INVALID_HANDLE_VALUE) continue;
        RemoveContents(folder);
        // The same order as in the destructor of PrivateFolder: contents, handle, lock file,
        // folder.
        CloseHandle(lock);
        DeleteFileW(JoinPath(folder, LockFileName).c_str());
        RemoveDirectoryW(folder.c_str());
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

void ReplacementFile::Discard() noexcept {
    // Does nothing after Commit or an earlier Discard, so the destructor can call it every time.
    if (!open_) return;
    open_ = false;
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    DeleteFileW(partial_.c_str());
}

}  // namespace vorlenta
