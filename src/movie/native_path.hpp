#pragma once

#include <filesystem>
#include <string_view>

namespace vorlenta {

// A file's path in the system's own form: UTF-16 on Windows, bytes on POSIX. The players hand
// paths around as these, not as std::filesystem::path, whose library code on Windows brings the
// C++ locales with it, most of a stub; a std::filesystem::path converts to one and back as it is.
using NativePath = std::filesystem::path::string_type;
using NativePathView = std::basic_string_view<NativePath::value_type>;

// `name` inside `folder`, with one separator between them; `name` alone when `folder` is empty.
NativePath JoinPath(NativePathView folder, NativePathView name);

// The folder that holds `path`: what comes before its last separator, or the root itself ("/",
// "C:\"); empty when there is no separator.
NativePath ParentPath(NativePathView path);

// What comes after the last separator (on Windows also after a drive's colon).
NativePath FileName(NativePathView path);

// The file name less its last extension; a name that only starts with a dot keeps it.
NativePath FileStem(NativePathView path);

// A path from ASCII text, widened character by character where paths are wide: the library's own
// conversion from a narrow string goes through its locales.
inline NativePath AsciiPath(std::string_view ascii) {
    return NativePath(ascii.begin(), ascii.end());
}

}  // namespace vorlenta
