#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlenta {

// Why `name`, a '/'-separated path inside a bundle's content, cannot be a file of it; nullopt
// when it can. A name must stay inside the folder it is extracted into on every system the
// players run on, and mean the same file there: no absolute path, drive, "." or ".." part, empty
// part, backslash, control character or character Windows refuses in a name, no part that Windows
// would shorten (a trailing dot or space) or take for a device (CON, NUL, COM1, ...), and UTF-8.
std::optional<std::string> EntryNameProblem(std::string_view name);

// The name with its letters in one case, as Windows' file systems compare names: two names that
// fold alike cannot both be extracted there. Takes valid UTF-8.
std::string FoldedEntryName(std::string_view name);

}  // namespace vorlenta
