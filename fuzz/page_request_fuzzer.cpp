// The page's request path: what PageServer answers the web engine for a request. Byte 0 picks the
// method (bits 0-2), what the URL starts with (bits 3-4: the page's origin, nothing, a look-alike
// origin, another scheme) and the movie's state (bits 5-6: there, none, unreadable); the rest
// ends the URL, any bytes at all. Only a GET of the movie, of a file the bundle holds or of a file
// of the movie's content, on the page's origin, is answered 200, with exactly its bytes; a
// content file only for a path that decodes to its own name; every other answer is a 404, 405 or
// 500 without a body; and no header carries a line break.
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "flash/ruffle/content_path.hpp"
#include "flash/ruffle/movie_content.hpp"
#include "flash/ruffle/page_bundle.hpp"
#include "flash/ruffle/page_files.hpp"
#include "flash/ruffle/page_server.hpp"
#include "fuzz_files.hpp"
#include "movie/content_source.hpp"
#include "movie/input_file.hpp"
#include "page_bundle_writer.hpp"

namespace {

enum class MovieState { There, None, Unreadable };

std::vector<std::byte> Bytes(std::string_view text) {
    const auto bytes = std::as_bytes(std::span(text));
    return {bytes.begin(), bytes.end()};
}

// The movie's files, named as a page's files and a climb out of the root would be.
const std::map<std::string, std::vector<std::byte>, std::less<>> ContentFiles = {
    {"data.txt", Bytes("score=1")},
    {"levels/level2.swf", Bytes("FWS level")},
    {"index.html", Bytes("movie's own page")},
    {"ruffle/ruffle.js", Bytes("movie's own script")},
};

class FuzzContent final : public vorlenta::ContentSource {
public:
    std::optional<std::vector<std::byte>> Read(std::string_view path) const override {
        const auto file = ContentFiles.find(path);
        if (file == ContentFiles.end()) return std::nullopt;
        return file->second;
    }
};

struct Page {
    std::vector<vorlenta::fuzz::PageFile> files = vorlenta::fuzz::SamplePage();
    std::vector<std::byte> bundleBytes = vorlenta::fuzz::PageBundleBytes(files);
    vorlenta::PageBundle bundle{bundleBytes};
    std::vector<std::byte> movie = std::vector<std::byte>(40, std::byte{'F'});
    std::filesystem::path movieFile = WrittenMovie();
    MovieState state = MovieState::There;
    vorlenta::MovieContent content{"game.swf", std::make_unique<FuzzContent>()};
    vorlenta::PageServer server{bundle,
                                [this]() -> std::unique_ptr<vorlenta::InputFile> {
                                    if (state == MovieState::Unreadable) {
                                        throw std::runtime_error("cannot read the movie");
                                    }
                                    if (state == MovieState::None) return nullptr;
                                    return std::make_unique<vorlenta::InputFile>(movieFile);
                                },
                                content};

    // The page serves the movie from its file, as the player does.
    std::filesystem::path WrittenMovie() const {
        const std::filesystem::path path = vorlenta::fuzz::Scratch().path / "movie.swf";
        vorlenta::fuzz::WriteFile(path, movie);
        return path;
    }
};

// What the engine reads of the body: a page file's bytes, or the movie's file from its start.
std::vector<std::byte> Body(const vorlenta::PageResponse& response) {
    if (!response.movie) return response.body;
    if (!response.body.empty()) __builtin_trap();
    std::vector<std::byte> bytes(static_cast<std::size_t>(response.movie->Size()));
    response.movie->ReadAt(0, bytes);
    return bytes;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static Page page;
    constexpr std::array<std::string_view, 8> Methods = {"GET", "HEAD",    "POST", "get",
                                                         "PUT", "OPTIONS", "",     "GET "};
    constexpr std::array<std::string_view, 4> Starts = {
        vorlenta::PageOrigin, "", "https://vorlenta.invalid.example", "vorlenta://player"};
    const std::string_view method = Methods[data[0] & 7];
    page.state = static_cast<MovieState>(std::min((data[0] >> 5) & 3, 2));
    const std::string url = std::string(Starts[(data[0] >> 3) & 3]) +
                            std::string(reinterpret_cast<const char*>(data + 1), size - 1);

    const vorlenta::PageResponse response = page.server.Answer(method, url);

    for (const auto& [name, value] : response.headers) {
        if (HasLineBreak(name) || HasLineBreak(value)) __builtin_trap();
    }
    if (response.reason.empty() || HasLineBreak(response.reason)) __builtin_trap();

    // What the URL names on the page's origin: its path, less any query or fragment.
    std::optional<std::string_view> path;
    const std::string_view origin = vorlenta::PageOrigin;
    if (std::string_view(url).starts_with(std::string(origin) + "/")) {
        const std::string_view rest = std::string_view(url).substr(origin.size());
        path = rest.substr(0, rest.find_first_of("?#"));
    }
    const bool get = method == "GET";
    const std::string_view contentFolder = vorlenta::ContentFolderOnPage;
    const std::optional<std::string> contentPath =
        path && path->starts_with(contentFolder)
            ? vorlenta::DecodedContentPath(path->substr(contentFolder.size()))
            : std::nullopt;
    const bool moviePath = contentPath == "game.swf";
    const auto contentFile = contentPath ? ContentFiles.find(*contentPath) : ContentFiles.end();
    const auto file = std::find_if(page.files.begin(), page.files.end(),
                                   [&](const auto& f) { return path == f.path; });
    if (response.status == 200) {
        if (!get || !path) __builtin_trap();
        if (moviePath) {
            if (page.state != MovieState::There || Body(response) != page.movie) __builtin_trap();
        } else if (contentFile != ContentFiles.end()) {
            if (response.body != contentFile->second) __builtin_trap();
        } else if (file == page.files.end() || response.body != Bytes(file->body)) {
            __builtin_trap();
        }
        return 0;
    }
    if (!Body(response).empty()) __builtin_trap();
    // A file the page holds, asked for as the engine asks for it, is never refused.
    if (get && (file != page.files.end() || contentFile != ContentFiles.end())) __builtin_trap();
    if (get && moviePath && page.state == MovieState::There) __builtin_trap();
    const int expected = !path                                               ? 404
                         : !get                                              ? 405
                         : moviePath && page.state == MovieState::Unreadable ? 500
                                                                             : 404;
    if (response.status != expected) __builtin_trap();
    return 0;
}
