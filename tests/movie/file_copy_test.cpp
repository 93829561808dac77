#include "movie/file_copy.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/test_files.hpp"

namespace vorlenta {
namespace {

std::vector<std::byte> Pattern(std::size_t size) {
    std::vector<std::byte> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::byte>(i * 31 + i / 977);
    return bytes;
}

// Both ways of copying: the kernel's, and the buffered one it falls back on (and Windows uses).
TEST(FileCopyTest, CopiesARangeOfAnyLengthExactly) {
    test::TempDir dir;
    const auto source = Pattern(5 * (1 << 20) + 333);
    test::WriteBytes(dir / "source", source);
    InputFile from(dir / "source");
    for (const std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{1234567}}) {
        for (const bool buffered : {false, true}) {
            const std::uint64_t length = source.size() - offset - 17;
            ReplacementFile to(dir / "copy", FileAccess::OwnerOnly);
            if (buffered) {
                CopyThroughBuffer(from, offset, length, to);
            } else {
                to.CopyFrom(from, offset, length);
            }
            to.Commit();
            EXPECT_EQ(test::ReadBytes(dir / "copy"),
                      std::vector(source.begin() + static_cast<std::ptrdiff_t>(offset),
                                  source.begin() + static_cast<std::ptrdiff_t>(offset + length)));
        }
    }
}

TEST(FileCopyTest, ASourceShorterThanTheRangeIsAnErrorAndLeavesNoFile) {
    test::TempDir dir;
    test::WriteBytes(dir / "source", Pattern(1000));
    InputFile from(dir / "source");
    for (const bool buffered : {false, true}) {
        {
            ReplacementFile to(dir / "copy", FileAccess::OwnerOnly);
            EXPECT_THAT(
                [&] {
                    if (buffered) {
                        CopyThroughBuffer(from, 10, 2000, to);
                    } else {
                        to.CopyFrom(from, 10, 2000);
                    }
                },
                ::testing::ThrowsMessage<std::runtime_error>(
                    ::testing::HasSubstr("cannot read " + (dir / "source").string())));
        }
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"source"});
    }
}

}  // namespace
}  // namespace vorlenta
