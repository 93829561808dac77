#pragma once

#include <cstdint>
#include <span>

#include "movie/byte_source.hpp"
#include "movie/native_path.hpp"

namespace vorlenta {

// A file opened for reading, shared with any other reader or writer, whose every failure is an
// error naming it ("cannot read FILE: ..."). Only a regular file opens: a folder, a pipe or a
// device is refused at once, never waited on.
class InputFile {
public:
    explicit InputFile(const NativePath& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const NativePath& Path() const { return path_; }
    std::uint64_t Size() const { return size_; }

    // Fills the whole buffer from `offset`; a file that ends sooner is an error.
    void ReadAt(std::uint64_t offset, std::span<std::byte> buffer);

    // The `length` bytes from `offset` on, pulled as a ByteSource reads them.
    ByteSource Range(std::uint64_t offset, std::uint64_t length);

    // Reads what it can from `offset`, at most the buffer's size; 0 at the end of the file.
    std::size_t ReadSomeAt(std::uint64_t offset, std::span<std::byte> buffer);

    std::intptr_t NativeHandle() const { return handle_; }

private:
    NativePath path_;
    std::intptr_t handle_;
    std::uint64_t size_ = 0;
};

}  // namespace vorlenta
