#pragma once

#include <filesystem>
#include <memory>

#include "stub_location.hpp"

namespace vorlenta::pack {

// The player stub of a target as a file, there for as long as this lives.
class TargetStub {
public:
    virtual ~TargetStub() = default;
    virtual const std::filesystem::path& Path() const = 0;
};

// The stub `build --target` takes: on Linux the installed one or the build tree's; on Windows the
// one this program carries. Throws Failure saying that there is none and where to get
// one.
std::unique_ptr<TargetStub> OpenTargetStub(StubTarget target);

}  // namespace vorlenta::pack
