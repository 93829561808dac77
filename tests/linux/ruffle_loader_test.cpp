// The engine module is loaded from the player's own resources; when the system refuses what that
// takes, the message says what it refused.
#include "flash/ruffle/webkitgtk/ruffle_loader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <string>

extern "C" {
#include "vorlenta_resources.h"
}

namespace vorlenta {
namespace {

// What RuffleLoader::Start throws in a child process held to `limit`: a child, so that the limit
// binds nothing else.
std::string StartFailureUnder(int resource, rlim_t limit) {
    int report[2];
    if (::pipe(report) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        // A file grown past its limit then fails to write rather than ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        std::string message = "started";
        const rlimit held{limit, limit};
        if (::setrlimit(resource, &held) != 0) ::_exit(1);
        try {
            RuffleLoader loader([](const std::string&) {});
            loader.Start();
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
        int resource;
        rlim_t limit;
        const char* expected;
    };
    const Case cases[] = {
        {"no file descriptor left", RLIMIT_NOFILE, 0,
         "cannot make a file in memory for it: Too many open files"},
        {"files limited to a few kilobytes", RLIMIT_FSIZE, 4096,
         "cannot write it to memory: File too large"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StartFailureUnder(c.resource, c.limit),
                  std::string("The player's movie engine cannot be loaded: ") + c.expected)
            << c.what;
    }
}

}  // namespace
}  // namespace vorlenta
