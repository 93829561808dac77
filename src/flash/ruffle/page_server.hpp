#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flash/ruffle/movie_content.hpp"
#include "flash/ruffle/page_bundle.hpp"
#include "movie/input_file.hpp"

namespace vorlenta {

// The private origin a host serves the page from when its engine fetches by URL through the host
// (WebView2). ".invalid" is reserved: the name resolves nowhere, so nothing but our answers can
// ever come from it.
inline constexpr std::string_view PageOrigin = "https://vorlenta.invalid";
inline constexpr std::string_view PageAddress = "https://vorlenta.invalid/index.html";

// One answer to the engine.
struct PageResponse {
    int status = 404;
    std::string reason;
    std::vector<std::pair<std::string, std::string>> headers;
    // A page file's bytes. The movie comes as its file instead, opened, for the engine to read
    // as it goes: a large movie is never copied whole into memory.
    std::vector<std::byte> body;
    std::unique_ptr<InputFile> movie;

    // The headers one a line, "Name: value" separated by CRLF, as WebView2 takes them.
    std::string HeaderLines() const;
};

// Answers the engine's requests on PageOrigin: the bundle's files, and below ContentFolderOnPage
// the current movie and the movie's content, each with its content type, and nothing else. A
// page path is only ever looked up in the bundle, a content path only in the movie's content.
class PageServer {
public:
    // The current movie, opened; null while the page has no movie. May throw when the movie
    // cannot be opened.
    using MovieSource = std::function<std::unique_ptr<InputFile>()>;

    PageServer(const PageBundle& files, MovieSource movie, const MovieContent& content);

    PageResponse Answer(std::string_view method, std::string_view url) const;

private:
    PageResponse AnswerContent(std::string_view encodedPath) const;

    const PageBundle& files_;
    MovieSource movie_;
    const MovieContent& content_;
};

}  // namespace vorlenta
