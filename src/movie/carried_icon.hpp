#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "movie/native_path.hpp"

namespace vorlenta {

// An icon file is far smaller; more is damage, and is never allocated.
inline constexpr std::uint64_t LargestCarriedIcon = 4 << 20;

// The icon a Linux player file carries for its window (an ICO or PNG file, as its maker gave it),
// or nullopt when it carries none. Throws the damaged-file error when its items are damaged or
// the icon is larger than LargestCarriedIcon, and "cannot read FILE: ..." when the file cannot be
// read.
std::optional<std::vector<std::byte>> ReadCarriedIcon(const NativePath& playerFile);

}  // namespace vorlenta
