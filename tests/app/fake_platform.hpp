/*
 * Hands the code under test two fixed paths given at construction, so a test chooses the program's
 * path and temporary folder without asking the real system.
 */
#pragma once

#include <filesystem>

#include "app/platform.hpp"

namespace vorlenta::test {

class FakePlatform : public Platform {
public:
    FakePlatform(std::filesystem::path programPath, std::filesystem::path temporaryFolder)
        : programPath_(std::move(programPath)), temporaryFolder_(std::move(temporaryFolder)) {}

    NativePath ProgramPath() const override { return programPath_; }
    NativePath TemporaryFolder() const override { return temporaryFolder_; }

private:
    std::filesystem::path programPath_;
    std::filesystem::path temporaryFolder_;
};

}  // namespace vorlenta::test
