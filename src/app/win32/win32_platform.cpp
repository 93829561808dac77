#include "app/win32/win32_platform.hpp"

#include <windows.h>

#include <string>

#include "movie/failure.hpp"

namespace vorlenta {
namespace {

// Long paths may exceed MAX_PATH, up to the 32767 characters of the \\?\ form.
constexpr DWORD LongestPath = 32768;

}  // namespace

NativePath Win32Platform::ProgramPath() const {
    for (DWORD capacity = 512;; capacity *= 2) {
        std::wstring buffer(capacity, L'\0');
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), capacity);
        if (length == 0) throw Failure("The program cannot find its own file.");
        // A full buffer means the name was cut short.
        if (length < capacity) return buffer.substr(0, length);
        if (capacity >= LongestPath) throw Failure("The program's path is too long.");
    }
}

NativePath Win32Platform::TemporaryFolder() const {
    std::wstring buffer(512, L'\0');
    for (;;) {
        const DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) throw Failure("The temporary folder cannot be found.");
        // Too small a buffer makes GetTempPathW report the size it needs, terminator included.
        if (length < buffer.size()) return buffer.substr(0, length);
        buffer.assign(length, L'\0');
    }
}

NativePath Win32Platform::SavesFolder() const {
    std::wstring buffer(512, L'\0');
    for (;;) {
        const DWORD length =
            GetEnvironmentVariableW(L"APPDATA", buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            throw Failure("APPDATA is not set: the movie's saves cannot be kept.");
        }
        if (length < buffer.size()) return JoinPath(buffer.substr(0, length), L"Vorlenta");
        buffer.assign(length, L'\0');
    }
}

}  // namespace vorlenta
