#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "movie/random_access_bytes.hpp"

namespace vorlenta {

// A zip archive of stored or deflated files, read from its central directory: opening it reads
// the directory alone, and reading a file inflates that file alone. Folders are not listed.
// Everything a reader could be led astray by is refused with a BundleError: no end record, a
// directory that is not where it says, ZIP64, several disks, encryption, a method other than
// stored or deflate, a name EntryNameProblem refuses, two names alike when case is folded.
class ZipArchive {
public:
    struct File {
        std::string name;
        std::uint32_t size = 0;
        std::uint32_t storedSize = 0;
        std::uint32_t crc32 = 0;
        std::uint32_t localHeaderOffset = 0;
        bool deflated = false;
    };

    explicit ZipArchive(std::unique_ptr<RandomAccessBytes> bytes);

    // In the order of their names' bytes.
    const std::vector<File>& Files() const { return files_; }

    // The file named `name`, or nullptr.
    const File* Find(std::string_view name) const;

    // The file's bytes. Throws BundleError when its local header does not match the directory, or
    // its bytes do not inflate to exactly its size with its CRC-32.
    std::vector<std::byte> Read(const File& file) const;

private:
    std::unique_ptr<RandomAccessBytes> bytes_;
    std::uint64_t directoryOffset_ = 0;
    std::vector<File> files_;
};

}  // namespace vorlenta
