#include "movie/embedded_movie.hpp"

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

}  // namespace

bool ExtractEmbeddedMovie(const std::filesystem::path& sourcePath,
                          const std::filesystem::path& targetPath) {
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

std::filesystem::path MovieBaseName(const std::filesystem::path& programPath) {
    if constexpr (std::filesystem::path::preferred_separator == '\\') {
        return WindowsMovieBaseName(programPath.wstring());
    } else {
        return PosixMovieBaseName(programPath.string());
    }
}

std::filesystem::path TemporaryMoviePath(const std::filesystem::path& temporaryFolder,
                                         const std::filesystem::path& baseName) {
    std::filesystem::path name = "Nabrix_";
    name += baseName;
    name += ".swf";
    return temporaryFolder / name;
}

}  // namespace vorlenta
