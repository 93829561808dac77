#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>

#include "movie/swf_header.hpp"

namespace vorlenta {

// A file opened for reading whose every failure is an error naming it ("cannot read FILE: ...").
class InputFile {
public:
    explicit InputFile(const std::filesystem::path& path);

    const std::filesystem::path& Path() const { return path_; }
    std::uint64_t Size() const { return size_; }

    // Fills the whole buffer from `offset`; a file that ends sooner is an error.
    void ReadAt(std::uint64_t offset, std::span<std::byte> buffer);

    // The `length` bytes from `offset` on, pulled as a ByteSource reads them.
    ByteSource Range(std::uint64_t offset, std::uint64_t length);

private:
    std::size_t Read(std::span<std::byte> buffer);

    std::filesystem::path path_;
    std::ifstream stream_;
    std::uint64_t size_ = 0;
};

}  // namespace vorlenta
