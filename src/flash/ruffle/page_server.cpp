/*
 * Turns a request's method and URL into a status, headers and either bytes or an open movie file.
 * Answer cuts the URL down to a path and sends it one of two ways: below the content folder to
 * AnswerContent, otherwise to the page bundle. Both ways end in Found or Refusal, which set the
 * content type and forbid caching.
 */
#include "flash/ruffle/page_server.hpp"

#include <exception>

#include "flash/ruffle/page_files.hpp"

namespace vorlenta {
namespace {

PageResponse Refusal(int status, std::string reason) {
    PageResponse response;
    response.status = status;
    response.reason = std::move(reason);
    response.headers = {{"Content-Type", "text/plain"}, {"Cache-Control", "no-store"}};
    return response;
}

// The engine is to keep no copy of its own.
PageResponse Found(std::string contentType, std::vector<std::byte> body,
                   std::unique_ptr<InputFile> movie = nullptr) {
    PageResponse response;
    response.status = 200;
    response.reason = "OK";
    response.headers = {{"Content-Type", std::move(contentType)}, {"Cache-Control", "no-store"}};
    response.body = std::move(body);
    response.movie = std::move(movie);
    return response;
}

// The path of a URL on our origin, less its query and fragment; none for any other URL.
std::optional<std::string_view> PathOnOrigin(std::string_view url) {
    // The size is tested before the character after the origin is read, since string_view does not
    // check an index. That character must be a slash: a longer host name that merely begins with
    // the origin would pass the prefix test.
    if (!url.starts_with(PageOrigin) || url.size() == PageOrigin.size() ||
        url[PageOrigin.size()] != '/') {
        return std::nullopt;
    }
    const std::string_view rest = url.substr(PageOrigin.size());
    // Without a query or fragment the search gives npos, and substr then keeps the whole rest.
    return rest.substr(0, rest.find_first_of("?#"));
}

}  // namespace

std::string PageResponse::HeaderLines() const {
    std::string lines;
    for (const auto& [name, value] : headers) {
        if (!lines.empty()) lines += "\r\n";
        lines += name + ": " + value;
    }
    return lines;
}

// Both references are kept, so the bundle and the content must outlive the server.
PageServer::PageServer(const PageBundle& files, MovieSource movie, const MovieContent& content)
    : files_(files), movie_(std::move(movie)), content_(content) {}

PageResponse PageServer::Answer(std::string_view method, std::string_view url) const {
    const std::optional<std::string_view> path = PathOnOrigin(url);
    if (!path) return Refusal(404, "Not Found");
    if (method != "GET") return Refusal(405, "Method Not Allowed");
    if (path->starts_with(ContentFolderOnPage)) {
        return AnswerContent(path->substr(ContentFolderOnPage.size()));
    }
    if (!IsPlainPagePath(*path)) return Refusal(404, "Not Found");
    std::optional<std::vector<std::byte>> file = files_.Find(*path);
    if (!file) return Refusal(404, "Not Found");
    return Found(MimeTypeOf(*path), std::move(*file));
}

PageResponse PageServer::AnswerContent(std::string_view encodedPath) const {
    try {
        ContentAnswer content = content_.Find(encodedPath);
        switch (content.kind) {
            case ContentAnswer::Kind::Movie: {
                std::unique_ptr<InputFile> movie = movie_();
                // The break leaves the switch, so a page without a movie gets the same 404 as
                // missing content.
                if (!movie) break;
                return Found(content.contentType, {}, std::move(movie));
            }
            case ContentAnswer::Kind::File:
                return Found(content.contentType, std::move(content.bytes));
            case ContentAnswer::Kind::Missing:
                break;
        }
    } catch (const std::exception&) {
        return Refusal(500, "Internal Server Error");
    }
    return Refusal(404, "Not Found");
}

}  // namespace vorlenta
