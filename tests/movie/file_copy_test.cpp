/*
 * Copies ranges from an open `InputFile` into a `ReplacementFile`, both through `CopyFrom` and
 * through `CopyThroughBuffer`, and compares the result with the source. The copy is to appear
 * under its name only after `Commit`; a failure before that must leave no file behind. The last
 * test makes system calls fail in a forked child, which reports its outcome to the parent through
 * a pipe.
 */
#include "movie/file_copy.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "movie/failure.hpp"
#include "support/failing_system_calls.hpp"
#include "support/test_files.hpp"

namespace vorlenta {
namespace {

std::vector<std::byte> Pattern(std::size_t size) {
    std::vector<std::byte> bytes(size);
    // `i * 31` alone repeats every 256 bytes; `i / 977` shifts it slowly, so misplaced blocks show
    // as well. Byte 0 is 0, but the byte at 1 MiB is 1073 mod 256 = 49.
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
            // Stops 17 bytes before the source's end, so a copy that runs on to the end of the
            // file fails too.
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
            // The inner scope destroys the uncommitted file before the folder's names are checked.
            ReplacementFile to(dir / "copy", FileAccess::OwnerOnly);
            EXPECT_THAT(
                [&] {
                    if (buffered) {
                        CopyThroughBuffer(from, 10, 2000, to);
                    } else {
                        to.CopyFrom(from, 10, 2000);
                    }
                },
                ::testing::ThrowsMessage<Failure>(
                    ::testing::HasSubstr("cannot read " + (dir / "source").string())));
        }
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"source"});
    }
}

// The disk fails under the kernel's copy, which cannot say on which side: the message names the
// side that failed, and a copy that can still be made is made.
TEST(FileCopyTest, AFailedCopyNamesTheSideThatFailed) {
    struct Case {
        const char* what;
        // Makes the calls fail, given the source's descriptor.
        std::function<bool(int source)> fail;
        std::string expected;
    };
    test::TempDir dir;
    const auto source = Pattern(100000);
    test::WriteBytes(dir / "source", source);
    const Case cases[] = {
        {"the source cannot be read",
         [](int from) {
             // Reads fail on the source's descriptor only, so the error can be pinned to that
             // side.
             return test::FailSystemCalls({{SYS_copy_file_range, EIO}, {SYS_pread64, EIO, from}});
         },
         "cannot read " + (dir / "source").string() + ": Input/output error"},
        {"the copy cannot be written",
         [](int) {
             // Past the limit a write fails, rather than ending the process.
             std::signal(SIGXFSZ, SIG_IGN);
             // The source has 100000 bytes, so the fallback's writes pass 4096 and fail with "File
             // too large".
             const rlimit limit{4096, 4096};
             return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
                    test::FailSystemCalls({{SYS_copy_file_range, EIO}});
         },
         "cannot write " + (dir / "copy").string() + ": File too large"},
        {"only the kernel's copy fails",
         [](int) {
             return test::FailSystemCalls({{SYS_copy_file_range, EIO}});
         },
         "copied"},
    };
    for (const Case& c : cases) {
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        // Failing calls and a lowered file size limit last as long as the process, so each case
        // gets a child of its own.
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(report[0]);
            std::string outcome = "copied";
            try {
                InputFile from(dir / "source");
                ReplacementFile to(dir / "copy", FileAccess::OwnerOnly);
                // Called only once both files are open, as it needs the source's descriptor. If
                // the setup fails, the child exits without writing, and the empty outcome matches
                // no expectation.
                if (!c.fail(static_cast<int>(from.NativeHandle()))) ::_exit(1);
                to.CopyFrom(from, 0, source.size());
                to.Commit();
            } catch (const std::exception& error) {
                outcome = error.what();
            }
            (void)::write(report[1], outcome.data(), outcome.size());
            ::_exit(0);
        }
        ::close(report[1]);
        // Reads until the pipe ends, which happens only because the parent has closed its own
        // writing end above.
        std::string outcome;
        char got;
        while (::read(report[0], &got, 1) == 1) outcome += got;
        ::close(report[0]);
        ::waitpid(child, nullptr, 0);
        EXPECT_EQ(outcome, c.expected) << c.what;
        if (c.expected == "copied") {
            EXPECT_EQ(test::ReadBytes(dir / "copy"), source) << c.what;
        }
        // Clears the way for the next case; after a failed copy there is nothing to remove, which
        // is no error.
        std::filesystem::remove(dir / "copy");
    }
}

}  // namespace
}  // namespace vorlenta
