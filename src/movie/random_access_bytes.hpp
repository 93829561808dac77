#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vorlenta {

class InputFile;

// Bytes that can be read from anywhere in them: a part of a file, or a block in memory.
class RandomAccessBytes {
public:
    virtual ~RandomAccessBytes() = default;

    virtual std::uint64_t Size() const = 0;

    // Fills the whole buffer from `offset`. The caller keeps inside Size(); a read past it, or
    // one the file cannot give, throws.
    virtual void ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const = 0;
};

// `length` bytes of an open file from `offset` on; the file outlives the slice.
class FileSlice final : public RandomAccessBytes {
public:
    FileSlice(InputFile& file, std::uint64_t offset, std::uint64_t length)
        : file_(file), offset_(offset), length_(length) {}

    std::uint64_t Size() const override { return length_; }
    void ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const override;

private:
    InputFile& file_;
    std::uint64_t offset_;
    std::uint64_t length_;
};

// Bytes in memory that outlive the reader.
class MemoryBytes final : public RandomAccessBytes {
public:
    explicit MemoryBytes(std::span<const std::byte> bytes) : bytes_(bytes) {}

    std::uint64_t Size() const override { return bytes_.size(); }
    void ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const override;

private:
    std::span<const std::byte> bytes_;
};

}  // namespace vorlenta
