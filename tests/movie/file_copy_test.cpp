#include "movie/file_copy.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>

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

// Makes each of `failing` system calls fail with its error number, for the rest of the process.
bool FailSystemCalls(const std::vector<std::pair<long, int>>& failing) {
    std::vector<sock_filter> program{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (const auto& [call, error] : failing) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(call), 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<__u32>(error)));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// The disk fails under the kernel's copy, which cannot say on which side: the message names the
// side that failed, and a copy that can still be made is made.
TEST(FileCopyTest, AFailedCopyNamesTheSideThatFailed) {
    struct Case {
        const char* what;
        std::vector<std::pair<long, int>> failing;
        std::string expected;
    };
    test::TempDir dir;
    const auto source = Pattern(100000);
    test::WriteBytes(dir / "source", source);
    const Case cases[] = {
        {"the source cannot be read",
         {{SYS_copy_file_range, EIO}, {SYS_pread64, EIO}},
         "cannot read " + (dir / "source").string() + ": Input/output error"},
        {"the copy cannot be written",
         {{SYS_copy_file_range, EIO}, {SYS_write, ENOSPC}},
         "cannot write " + (dir / "copy").string() + ": No space left on device"},
        {"only the kernel's copy fails", {{SYS_copy_file_range, EIO}}, "copied"},
    };
    for (const Case& c : cases) {
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(report[0]);
            std::string outcome = "copied";
            try {
                InputFile from(dir / "source");
                ReplacementFile to(dir / "copy", FileAccess::OwnerOnly);
                if (!FailSystemCalls(c.failing)) ::_exit(1);
                to.CopyFrom(from, 0, source.size());
                to.Commit();
            } catch (const std::exception& error) {
                outcome = error.what();
            }
            // Not write(), which may be one of the calls that fail.
            iovec text{outcome.data(), outcome.size()};
            (void)::writev(report[1], &text, 1);
            ::_exit(0);
        }
        ::close(report[1]);
        std::string outcome;
        char c2;
        while (::read(report[0], &c2, 1) == 1) outcome += c2;
        ::close(report[0]);
        ::waitpid(child, nullptr, 0);
        EXPECT_EQ(outcome, c.expected) << c.what;
        if (c.expected == "copied") {
            EXPECT_EQ(test::ReadBytes(dir / "copy"), source) << c.what;
        }
        std::filesystem::remove(dir / "copy");
    }
}

}  // namespace
}  // namespace vorlenta
