/*
 * Serves reads from a file slice or a memory block after one shared bounds check.
 */
#include "movie/random_access_bytes.hpp"

#include <algorithm>

#include "movie/failure.hpp"
#include "movie/input_file.hpp"

namespace vorlenta {
namespace {

// Comparing with size - offset avoids a sum that could overflow: with size 10 and offset 8, a
// length of 3 fails because only 2 bytes are left.
void CheckInside(std::uint64_t offset, std::size_t length, std::uint64_t size) {
    if (offset > size || length > size - offset) {
        throw Failure("a read past the end of the bytes it reads from");
    }
}

}  // namespace

void FileSlice::ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const {
    CheckInside(offset, buffer.size(), length_);
    // Offsets count from the slice's start, not the file's.
    file_.ReadAt(offset_ + offset, buffer);
}

void MemoryBytes::ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const {
    CheckInside(offset, buffer.size(), bytes_.size());
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), buffer.size(),
                buffer.begin());
}

}  // namespace vorlenta
