#pragma once

#include <filesystem>

#include "app/platform.hpp"
#include "call_log.hpp"

namespace vorlenta::test {

class FakePlatform : public Platform {
public:
    FakePlatform(CallLog& log, std::filesystem::path programPath,
                 std::filesystem::path temporaryFolder)
        : log_(log),
          programPath_(std::move(programPath)),
          temporaryFolder_(std::move(temporaryFolder)) {}

    NativePath ProgramPath() const override {
        log_.Add("platform.ProgramPath");
        return programPath_;
    }
    NativePath TemporaryFolder() const override {
        log_.Add("platform.TemporaryFolder");
        return temporaryFolder_;
    }

private:
    CallLog& log_;
    std::filesystem::path programPath_;
    std::filesystem::path temporaryFolder_;
};

}  // namespace vorlenta::test
