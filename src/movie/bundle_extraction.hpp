#pragma once

#include <string_view>

#include "movie/carried_bundle.hpp"
#include "movie/native_path.hpp"

namespace vorlenta {

// The folder beside the temporary movie that holds a bundle's files written out.
inline constexpr std::string_view ExtractedContentName = "content";

// Writes every file of the bundle's content, the movie among them, at its place below `folder`,
// making the folders between; for an engine that reads a movie's files from disk itself. The
// bundle's names have been checked as it was read, so none leads out of `folder`. Throws Failure
// ("cannot write FILE: ...") when a file cannot be written; what was written stays for the caller
// to remove with the folder.
void ExtractBundleContent(const CarriedBundle& bundle, const NativePath& folder);

// Where the movie named `movieName` in the content lies below the content's `folder`: the folder
// its relative addresses resolve against.
NativePath MovieFolderIn(const NativePath& folder, std::string_view movieName);

}  // namespace vorlenta
