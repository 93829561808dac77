#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "movie/content_source.hpp"

namespace vorlenta {

// The folder of the page's origin that holds the movie and the files it loads by relative URL.
// No page file lives below it and nothing of the content lives outside it, so neither shadows the
// other: a movie may be called index.html, or keep its files in a folder called ruffle.
inline constexpr std::string_view ContentFolderOnPage = "/content/";

// What a path below the content folder names.
struct ContentAnswer {
    enum class Kind { Movie, File, Missing };
    Kind kind = Kind::Missing;
    // A file's bytes; the movie comes from the player's own copy of it instead.
    std::vector<std::byte> bytes;
    const char* contentType = nullptr;
};

// The movie at its place below the content root, and the files beside and below it from their
// source: the bundle the player file carries or the folder that holds it. Without a source the
// root holds the movie alone.
class MovieContent {
public:
    static constexpr std::string_view DefaultEntryPath = "movie.swf";

    MovieContent();
    // `entryPath`: the movie's path below the root, '/'-separated. Throws Failure
    // for one that could not be served.
    MovieContent(std::string entryPath, std::unique_ptr<ContentSource> files);

    const std::string& EntryPath() const { return entryPath_; }
    // The movie's address relative to the page, percent-encoded.
    std::string MovieAddress() const;
    // `encodedPath`: the path of a request below ContentFolderOnPage, still percent-encoded, less
    // its query. Throws, naming the file, when the source has it but cannot read it.
    ContentAnswer Find(std::string_view encodedPath) const;

private:
    std::string entryPath_;
    std::unique_ptr<ContentSource> files_;
};

}  // namespace vorlenta
