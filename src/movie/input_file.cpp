/*
 * Builds exact and ranged reads on ReadSomeAt, which may return fewer bytes than asked for.
 */
#include "movie/input_file.hpp"

#include <algorithm>

#include "movie/file_error.hpp"

namespace vorlenta {

void InputFile::ReadAt(std::uint64_t offset, std::span<std::byte> buffer) {
    while (!buffer.empty()) {
        const std::size_t got = ReadSomeAt(offset, buffer);
        if (got == 0) ThrowFileError("read", path_, "the file ended sooner than its size said");
        offset += got;
        buffer = buffer.subspan(got);
    }
}

ByteSource InputFile::Range(std::uint64_t offset, std::uint64_t length) {
    // The source keeps its own position between calls but refers to this InputFile, which must
    // outlive it. At `end` it asks for zero bytes.
    return [this, offset, end = offset + length](std::span<std::byte> buffer) mutable {
        const std::size_t got =
            ReadSomeAt(offset, buffer.first(std::min<std::uint64_t>(buffer.size(), end - offset)));
        offset += got;
        return got;
    };
}

}  // namespace vorlenta
