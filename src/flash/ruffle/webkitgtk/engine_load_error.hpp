#pragma once

#include <string>
#include <string_view>

namespace vorlenta {

// The message for an engine module that cannot be loaded, for the reason `why` (the dynamic
// loader's error, say). When a WebKitGTK library is missing, it names the package that installs
// it: a user cannot act on the name of a .so file alone.
std::string EngineLoadError(std::string_view why);

}  // namespace vorlenta
