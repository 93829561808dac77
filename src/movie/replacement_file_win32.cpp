/*
 * Writes a replacement under a partial name beside the target and moves it into place through the
 * Windows API. The constructor creates the partial file, Write fills it, and Commit flushes,
 * closes and moves it. While open_ is set, the destructor still has to close and delete the
 * partial file. System error codes become UTF-8 text before they are thrown.
 */
#include <windows.h>

#include <algorithm>
#include <string>

#include "movie/file_error.hpp"
#include "movie/replacement_file.hpp"

namespace vorlenta {
namespace {

std::string SystemMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // Without a system text the number stands in, as in "error 5".
    std::wstring wide = length ? std::wstring(text, length) : L"error " + std::to_wstring(error);
    LocalFree(text);
    // System messages usually end in a full stop and a line break, which would break up the
    // sentence they are put into.
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L'.')) {
        wide.pop_back();
    }
    // The first call only measures; the second fills a string of that size.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

// Call it straight after the failing function, before another API call can replace the last error.
[[noreturn]] void ThrowLastError(const std::filesystem::path& target) {
    ThrowFileError("write", target, SystemMessage(GetLastError()));
}

}  // namespace

ReplacementFile::ReplacementFile(const std::filesystem::path& target, FileAccess)
    : target_(target) {
    // CREATE_NEW: a name someone else just created is never reused.
    for (int attempt = 0; attempt < 16; ++attempt) {
        partial_ = PartialPathFor(target_);
        // The share mode of 0 keeps others from opening the file until the handle is closed.
        const HANDLE file = CreateFileW(partial_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            handle_ = reinterpret_cast<std::intptr_t>(file);
            open_ = true;
            return;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) ThrowLastError(target_);
    }
    ThrowLastError(target_);
}

ReplacementFile::~ReplacementFile() {
    Discard();
}

void ReplacementFile::Write(std::span<const std::byte> bytes) {
    const HANDLE file = reinterpret_cast<HANDLE>(handle_);
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit count, so large spans go in pieces of at most 1 GiB: 2.5 GiB
        // takes writes of 1, 1 and 0.5 GiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) ThrowLastError(target_);
        bytes = bytes.subspan(written);
    }
}

void ReplacementFile::Commit() {
    const HANDLE file = reinterpret_cast<HANDLE>(handle_);
    // A failure here leaves open_ set, so the destructor still removes the partial file.
    if (!FlushFileBuffers(file)) ThrowLastError(target_);
    open_ = false;
    // The handle shares nothing, so it must be closed before the file can be moved.
    CloseHandle(file);
    if (!MoveFileExW(partial_.c_str(), target_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Saved first, because DeleteFileW may replace the last error.
        const DWORD error = GetLastError();
        DeleteFileW(partial_.c_str());
        ThrowFileError("write", target_, SystemMessage(error));
    }
}

void ReplacementFile::Discard() noexcept {
    if (!open_) return;
    open_ = false;
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    DeleteFileW(partial_.c_str());
}

}  // namespace vorlenta
