#pragma once

#include "movie/native_path.hpp"

namespace vorlenta {

// Where the running program lives and where its temporary movie goes.
class Platform {
public:
    virtual ~Platform() = default;
    virtual NativePath ProgramPath() const = 0;
    virtual NativePath TemporaryFolder() const = 0;
};

}  // namespace vorlenta
