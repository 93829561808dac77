#include "movie/input_file.hpp"

#include <algorithm>
#include <cerrno>

#include "movie/file_error.hpp"

namespace vorlenta {

InputFile::InputFile(const std::filesystem::path& path) : path_(path) {
    stream_.open(path, std::ios::binary);
    if (!stream_) ThrowFileError("open", path, errno);
    // A folder opens like a file on POSIX, and would only fail later with a vague seek error.
    if (std::error_code ignored; std::filesystem::is_directory(path, ignored)) {
        ThrowFileError("read", path, EISDIR);
    }
    stream_.seekg(0, std::ios::end);
    const std::streamoff end = stream_.tellg();
    if (end < 0) ThrowFileError("read", path, errno);
    size_ = static_cast<std::uint64_t>(end);
}

void InputFile::ReadAt(std::uint64_t offset, std::span<std::byte> buffer) {
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(offset));
    if (Read(buffer) != buffer.size()) {
        ThrowFileError("read", path_, "the file ended sooner than its size said");
    }
}

ByteSource InputFile::Range(std::uint64_t offset, std::uint64_t length) {
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(offset));
    return [this, remaining = length](std::span<std::byte> buffer) mutable {
        const std::size_t got =
            Read(buffer.first(std::min<std::uint64_t>(buffer.size(), remaining)));
        remaining -= got;
        return got;
    };
}

std::size_t InputFile::Read(std::span<std::byte> buffer) {
    stream_.read(reinterpret_cast<char*>(buffer.data()),
                 static_cast<std::streamsize>(buffer.size()));
    if (stream_.bad()) ThrowFileError("read", path_, errno);
    return static_cast<std::size_t>(stream_.gcount());
}

}  // namespace vorlenta
