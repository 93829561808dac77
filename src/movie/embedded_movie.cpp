#include "movie/embedded_movie.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <vector>

#include "movie/file_error.hpp"
#include "movie/movie_trailer.hpp"
#include "movie/replacement_file.hpp"

namespace vorlenta {
namespace {

// Large enough for full-speed copies, small enough that memory does not grow with the movie.
constexpr std::size_t CopyBufferSize = 1 << 20;

void ReadExactly(std::ifstream& in, std::span<std::byte> buffer,
                 const std::filesystem::path& path) {
    in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    if (in.bad()) ThrowFileError("read", path, errno);
    if (in.gcount() != static_cast<std::streamsize>(buffer.size())) {
        ThrowFileError("read", path, "the file ended sooner than its size said");
    }
}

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
    std::ifstream source(sourcePath, std::ios::binary);
    if (!source) ThrowFileError("open", sourcePath, errno);
    // A folder opens like a file on POSIX, and would only fail later with a vague seek error.
    if (std::error_code ignored; std::filesystem::is_directory(sourcePath, ignored)) {
        ThrowFileError("read", sourcePath, EISDIR);
    }
    source.seekg(0, std::ios::end);
    const std::streamoff end = source.tellg();
    if (end < 0) ThrowFileError("read", sourcePath, errno);
    const auto fileSize = static_cast<std::uint64_t>(end);

    std::array<std::byte, MovieTrailerSize> tail{};
    const std::size_t tailSize = std::min<std::uint64_t>(fileSize, tail.size());
    source.seekg(static_cast<std::streamoff>(fileSize - tailSize));
    ReadExactly(source, std::span(tail).first(tailSize), sourcePath);
    const auto movie =
        LocateEmbeddedMovie(std::span(tail).first(tailSize), fileSize, DisplayPath(sourcePath));
    if (!movie) return false;

    source.seekg(static_cast<std::streamoff>(movie->offset));
    ReplacementFile target(targetPath, FileAccess::OwnerOnly);
    std::vector<std::byte> buffer(CopyBufferSize);
    for (std::uint64_t remaining = movie->length; remaining > 0;) {
        const std::size_t chunk = std::min<std::uint64_t>(remaining, buffer.size());
        ReadExactly(source, std::span(buffer).first(chunk), sourcePath);
        target.Write(std::span(buffer).first(chunk));
        remaining -= chunk;
    }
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

void DeleteTemporaryMovie(const std::filesystem::path& moviePath) noexcept {
    std::error_code ignored;
    std::filesystem::remove(moviePath, ignored);
}

}  // namespace vorlenta
