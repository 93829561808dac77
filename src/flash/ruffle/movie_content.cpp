/*
 * Answers requests below the content folder with either the movie or a file from the source. Paths
 * are compared and looked up in decoded form, so different escapes of one name reach the same
 * entry. The constructor admits only an entry path that Find could later match.
 */
#include "flash/ruffle/movie_content.hpp"

#include <optional>
#include <utility>

#include "flash/ruffle/content_path.hpp"
#include "flash/ruffle/page_files.hpp"
#include "movie/failure.hpp"

namespace vorlenta {

MovieContent::MovieContent() : entryPath_(DefaultEntryPath) {}

MovieContent::MovieContent(std::string entryPath, std::unique_ptr<ContentSource> files)
    : entryPath_(std::move(entryPath)), files_(std::move(files)) {
    // The round trip returns the same path only if decoding accepts each part. "a/../b.swf"
    // decodes to none, which equals no string, so it throws.
    if (DecodedContentPath(EncodedContentPath(entryPath_)) != entryPath_) {
        throw Failure("the movie's path \"" + entryPath_ +
                      "\" names no file below its content folder");
    }
}

std::string MovieContent::MovieAddress() const {
    // Dropping the leading slash makes the address relative: "my film.swf" gives
    // "content/my%20film.swf".
    return std::string(ContentFolderOnPage.substr(1)) + EncodedContentPath(entryPath_);
}

ContentAnswer MovieContent::Find(std::string_view encodedPath) const {
    ContentAnswer answer;
    const std::optional<std::string> path = DecodedContentPath(encodedPath);
    if (!path) return answer;
    // Checked before the source, so a file of the same path there is not read.
    if (*path == entryPath_) {
        // Whatever its name, so that the engine takes it for a movie.
        answer.kind = ContentAnswer::Kind::Movie;
        answer.contentType = MovieContentType;
        return answer;
    }
    if (files_ == nullptr) return answer;
    std::optional<std::vector<std::byte>> bytes = files_->Read(*path);
    if (!bytes) return answer;
    answer.kind = ContentAnswer::Kind::File;
    answer.bytes = std::move(*bytes);
    answer.contentType = MimeTypeOf(*path);
    return answer;
}

}  // namespace vorlenta
