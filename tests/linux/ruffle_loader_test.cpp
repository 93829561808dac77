// The engine module is loaded from the player's own resources; when the system refuses what that
// takes, the message says what it refused.
#include "flash/ruffle/webkitgtk/ruffle_loader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <exception>
#include <functional>
#include <string>

#include "support/failing_system_calls.hpp"

extern "C" {
#include "vorlenta_resources.h"
}

namespace vorlenta {
namespace {

// What LoadRuffleEngine throws in a child process made to fail as `fail` makes it: a child,
// so that nothing else fails.
std::string StartFailureWhen(const std::function<bool()>& fail) {
    int report[2];
    if (::pipe(report) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        std::string message = "started";
        if (!fail()) ::_exit(1);
        try {
            RuffleControl control(ShippedRenderer);
            LoadRuffleEngine(control, [](const std::string&) {});
        } catch (const std::exception& error) {
            message = error.what();
        }
        (void)::write(report[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(report[1]);
    std::string message;
    char c;
    while (::read(report[0], &c, 1) == 1) message += c;
    ::close(report[0]);
    ::waitpid(child, nullptr, 0);
    return message;
}

TEST(RuffleLoaderTest, SaysWhatTheSystemRefusedWhenTheEngineCannotBeMadeInMemory) {
    vorlenta_resources_register_resource();
    struct Case {
        const char* what;
        std::function<bool()> fail;
        const char* expected;
    };
    const Case cases[] = {
        {"no file descriptor left",
         [] {
             return test::FailSystemCalls({{SYS_memfd_create, EMFILE}});
         },
         "cannot make a file in memory for it: Too many open files"},
        {"files limited to a few kilobytes",
         [] {
             // A file grown past its limit then fails to write rather than ending the process.
             std::signal(SIGXFSZ, SIG_IGN);
             const rlimit limit{4096, 4096};
             return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
         },
         "cannot write it to memory: File too large"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StartFailureWhen(c.fail),
                  std::string("The player's movie engine cannot be loaded: ") + c.expected)
            << c.what;
    }
}

}  // namespace
}  // namespace vorlenta
