#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlenta {

// Writes a zip archive that ZipArchive reads, file after file: each deflated when that makes it
// smaller, else stored, with no time or attributes, so that the same files give the same bytes.
class ZipWriter {
public:
    using Sink = std::function<void(std::span<const std::byte>)>;

    explicit ZipWriter(Sink sink) : sink_(std::move(sink)) {}

    // Throws BundleError when the archive would outgrow the 4 GiB its offsets can reach.
    void Add(std::string_view name, std::span<const std::byte> content);

    // Writes the central directory; returns the archive's size.
    std::uint64_t Finish();

private:
    struct Record {
        std::string name;
        std::uint32_t crc32;
        std::uint32_t storedSize;
        std::uint32_t size;
        std::uint32_t localHeaderOffset;
        bool deflated;
    };

    void Emit(std::span<const std::byte> bytes);

    Sink sink_;
    std::uint64_t written_ = 0;
    std::vector<Record> records_;
};

}  // namespace vorlenta
