#include "movie/embedded_movie.hpp"

#include <type_traits>

#include "movie/file_error.hpp"
#include "movie/input_file.hpp"
#include "movie/movie_trailer.hpp"
#include "movie/replacement_file.hpp"

namespace vorlenta {
namespace {

template <typename CharT>
std::basic_string<CharT> LastFileName(std::basic_string_view<CharT> path,
                                      std::basic_string_view<CharT> separators) {
    const auto separator = path.find_last_of(separators);
    return std::basic_string<CharT>(
        separator == std::basic_string_view<CharT>::npos ? path : path.substr(separator + 1));
}

// A path's native string is wide on Windows and narrow on POSIX: each system takes its own rule
// by that, and no path is converted.
template <typename NativeString>
NativeString PlatformMovieBaseName(const NativeString& programPath) {
    if constexpr (std::is_same_v<typename NativeString::value_type, wchar_t>) {
        return WindowsMovieBaseName(programPath);
    } else {
        return PosixMovieBaseName(programPath);
    }
}

}  // namespace

bool ExtractEmbeddedMovie(const NativePath& sourcePath, const NativePath& targetPath) {
    InputFile source(sourcePath);
    // Even the trailing marker cannot be read from so short a file.
    if (source.Size() < MovieMarker.size()) {
        ThrowFileError("read", sourcePath, "the file is too short to be a player file");
    }
    const auto movie = LocateEmbeddedMovie(source);
    if (!movie) return false;
    ReplacementFile target(targetPath, FileAccess::OwnerOnly);
    target.CopyFrom(source, movie->offset, movie->length);
    target.Commit();
    return true;
}

std::wstring WindowsMovieBaseName(std::wstring_view programPath) {
    std::wstring name = LastFileName(programPath, std::wstring_view(L"\\:"));
    // The extension is taken to be four characters, whatever they are.
    name.resize(name.size() > 4 ? name.size() - 4 : 0);
    return name;
}

std::string PosixMovieBaseName(std::string_view programPath) {
    return LastFileName(programPath, std::string_view("/"));
}

NativePath MovieBaseName(const NativePath& programPath) {
    return PlatformMovieBaseName(programPath);
}

NativePath TemporaryMovieName(const NativePath& baseName) {
    NativePath name = AsciiPath("Nabrix_");
    name += baseName;
    name += AsciiPath(".swf");
    return name;
}

}  // namespace vorlenta
