#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "movie/failure.hpp"

namespace vorlenta {

// What makes a bundle unfit to pack or to play, in words a maker can act on ("the entry
// content/a.swf is named twice ..."). The packer names the bundle, the player its own file.
class BundleError : public Failure {
public:
    using Failure::Failure;
};

// A file of a bundle's content: its path under the content root and its size.
struct BundleEntry {
    std::string name;
    std::uint64_t size = 0;
    friend bool operator==(const BundleEntry&, const BundleEntry&) = default;
};

// So many files, or so many bytes, are no movie's content; every reader of a bundle stops there.
inline constexpr std::size_t LargestEntryCount = 65'536;
inline constexpr std::uint64_t LargestContentSize = std::uint64_t{2} << 30;

// Throws BundleError when a name cannot be a file (EntryNameProblem), when two names fold alike,
// when a file's name is another's folder, or when the files are too many or too large in all.
void CheckBundleListing(std::span<const BundleEntry> entries);

}  // namespace vorlenta
