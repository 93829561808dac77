#pragma once

#include <string>
#include <vector>

namespace vorlenta::test {

// One log shared by every fake, so a test sees the order of the calls across the window, the
// control and the platform.
struct CallLog {
    std::vector<std::string> calls;
    void Add(std::string call) { calls.push_back(std::move(call)); }
};

}  // namespace vorlenta::test
