#pragma once

#include <filesystem>

namespace vorlenta {

// Where the running program lives and where its temporary movie goes.
class Platform {
public:
    virtual ~Platform() = default;
    virtual std::filesystem::path ProgramPath() const = 0;
    virtual std::filesystem::path TemporaryFolder() const = 0;
};

}  // namespace vorlenta
