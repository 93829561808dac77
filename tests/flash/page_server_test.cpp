/*
 * Puts methods and URLs to PageServer::Answer and checks the status, headers and body that come
 * back, with no browser or network. The fixture gives the server three sources: an in-memory
 * bundle with the page's files, a callback that opens the movie in a scratch folder, and a
 * MovieContent over a fake source that notes the names it is asked for. Several names exist in
 * more than one source with different bytes, so a body shows which source answered. The address
 * rules of MovieContent and the header lines of PageResponse are checked apart from the server.
 */
#include "flash/ruffle/page_server.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "flash/ruffle/movie_content.hpp"
#include "movie/content_source.hpp"
#include "movie/failure.hpp"
#include "movie/input_file.hpp"
#include "support/test_files.hpp"

namespace vorlenta {
namespace {

using test::Bytes;

// A bundle of two files, laid out as make_page_bundle.py writes one, stored as they are.
std::vector<std::byte> TwoFileBundle() {
    std::vector<std::byte> bytes = Bytes("VPB1");
    // Writes the lowest byte first: put(2, 4) adds 02 00 00 00.
    auto put = [&bytes](std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i) bytes.push_back(std::byte((value >> (8 * i)) & 0xFF));
    };
    put(2, 4);
    for (std::string_view path : {"/index.html", "/ruffle/core.wasm"}) {
        put(static_cast<std::uint32_t>(path.size()), 2);
        const std::vector<std::byte> name = Bytes(path);
        bytes.insert(bytes.end(), name.begin(), name.end());
        // Size and stored size are equal because nothing is compressed, and the method byte after
        // them is 0 for the same reason.
        put(4, 4);
        put(4, 4);
        put(0, 1);
    }
    // The files' bytes follow the whole table, in its order and without offsets: the first four,
    // "html", belong to /index.html and the next four, "wasm", to /ruffle/core.wasm.
    const std::vector<std::byte> content = Bytes("htmlwasm");
    bytes.insert(bytes.end(), content.begin(), content.end());
    return bytes;
}

// The movie's files as a bundle holds them, named as page files are too; "broken" is there but
// cannot be read.
class FakeContent final : public ContentSource {
public:
    std::optional<std::vector<std::byte>> Read(std::string_view path) const override {
        // Noted before the lookup, so that names which are missing or throw are on the list too.
        asked.emplace_back(path);
        if (path == "broken") throw std::runtime_error("cannot read broken");
        const auto file = files.find(std::string(path));
        if (file == files.end()) return std::nullopt;
        return file->second;
    }

    std::map<std::string, std::vector<std::byte>> files = {
        {"data.txt", Bytes("score=1")},
        {"data/config.xml", Bytes("<config/>")},
        {"levels/level2.swf", Bytes("FWS level")},
        {"index.html", Bytes("the movie's page")},
        {"ruffle/ruffle.js", Bytes("the movie's script")},
        {"music.MP3", Bytes("ID3")},
        {"caf\xc3\xa9 menu.txt", Bytes("menu")},
        {"game.swf", Bytes("FWS bundle's own copy")},
    };
    // Mutable because Read is const and still has to add to it.
    mutable std::vector<std::string> asked;
};

class PageServerTest : public testing::Test {
protected:
    // Names are compared with their case, and a header that is not there reads as "", which fails
    // against the type that each table row names.
    std::string Header(const PageResponse& response, const std::string& name) const {
        for (const auto& [key, value] : response.headers) {
            if (key == name) return value;
        }
        return "";
    }

    // What the engine reads of the body: a page file's bytes, or the movie's file from its start.
    static std::vector<std::byte> Body(const PageResponse& response) {
        // The content is in one of two places: a response that carries an open movie must leave
        // its body empty.
        if (!response.movie) return response.body;
        EXPECT_TRUE(response.body.empty());
        std::vector<std::byte> bytes(static_cast<std::size_t>(response.movie->Size()));
        response.movie->ReadAt(0, bytes);
        return bytes;
    }

    const std::vector<std::byte> bundleBytes = TwoFileBundle();
    const PageBundle bundle{bundleBytes};
    test::TempDir folder;
    std::optional<std::filesystem::path> movie = folder / "Nabrix_Holiday.swf";
    bool movieFails = false;
    // Must stay above content. WithFiles sets this pointer while content is being initialised;
    // declared below it, the pointer's own nullptr would be written afterwards and wipe it.
    FakeContent* files = nullptr;
    MovieContent content = WithFiles();
    // The callback reads movie and movieFails when it is called, so a test can change them after
    // the server is built. A null result stands for no movie and ends in 404; an exception ends in
    // 500.
    PageServer server{bundle,
                      [this]() -> std::unique_ptr<InputFile> {
                          if (movieFails) throw std::runtime_error("cannot read");
                          if (!movie) return nullptr;
                          return std::make_unique<InputFile>(movie->native());
                      },
                      content};

    MovieContent WithFiles() {
        auto source = std::make_unique<FakeContent>();
        // Taken before the move empties source. Moving a unique_ptr hands over the object without
        // relocating it, so files still points at the source that the content reads from.
        files = source.get();
        return MovieContent("game.swf", std::move(source));
    }

    // Runs after the server is constructed, so building a server must not need the movie's file to
    // exist yet.
    void SetUp() override { test::WriteBytes(*movie, Bytes("FWS movie")); }
};

struct RequestCase {
    std::string_view method;
    std::string_view url;
    int status;
    std::string_view contentType;
    std::string_view body;
};

// The query and the fragment are cut off before the lookup. The origin has to end where the path's
// slash begins: "vorlenta.invalid.example" and "vorlenta.invalidindex.html" both start with the
// right text and are still refused. /movie.swf is missing because the movie is served only below
// /content/, under its entry name game.swf. The POST and HEAD rows use addresses that GET would
// answer, so their 405 comes from the method alone.
TEST_F(PageServerTest, AnswersOnlyTheBundlesFilesAndTheMovieOnItsOwnOrigin) {
    for (const RequestCase& c : {
             RequestCase{"GET", "https://vorlenta.invalid/index.html", 200, "text/html", "html"},
             {"GET", "https://vorlenta.invalid/index.html?x=1#top", 200, "text/html", "html"},
             {"GET", "https://vorlenta.invalid/ruffle/core.wasm", 200, "application/wasm", "wasm"},
             {"GET", "https://vorlenta.invalid/content/game.swf?load=3", 200,
              "application/x-shockwave-flash", "FWS movie"},
             {"GET", "https://vorlenta.invalid/movie.swf", 404, "text/plain", ""},
             {"GET", "https://vorlenta.invalid/player.js", 404, "text/plain", ""},
             {"GET", "https://vorlenta.invalid/", 404, "text/plain", ""},
             {"GET", "https://vorlenta.invalid", 404, "text/plain", ""},
             {"GET", "https://vorlenta.invalid/../index.html", 404, "text/plain", ""},
             {"GET", "https://vorlenta.invalid/ruffle/%2e%2e/index.html", 404, "text/plain", ""},
             {"GET", "https://vorlenta.invalid//etc/passwd", 404, "text/plain", ""},
             {"GET", "https://vorlenta.invalid.example/index.html", 404, "text/plain", ""},
             {"GET", "https://vorlenta.invalidindex.html", 404, "text/plain", ""},
             {"GET", "http://vorlenta.invalid/index.html", 404, "text/plain", ""},
             {"GET", "file:///index.html", 404, "text/plain", ""},
             {"POST", "https://vorlenta.invalid/index.html", 405, "text/plain", ""},
             {"HEAD", "https://vorlenta.invalid/content/game.swf", 405, "text/plain", ""},
         }) {
        const PageResponse response = server.Answer(c.method, c.url);
        EXPECT_EQ(response.status, c.status) << c.method << " " << c.url;
        EXPECT_EQ(Header(response, "Content-Type"), c.contentType) << c.url;
        // Holds for the error answers too, not only for the files.
        EXPECT_EQ(Header(response, "Cache-Control"), "no-store") << c.url;
        EXPECT_EQ(Body(response), Bytes(c.body)) << c.url;
    }
}

TEST_F(PageServerTest, AMovieThatIsMissingOrCannotBeReadIsNotServed) {
    // The fake source has a game.swf of its own, so the 404 also shows that this copy does not
    // step in for an absent movie.
    movie.reset();
    EXPECT_EQ(server.Answer("GET", "https://vorlenta.invalid/content/game.swf?load=1").status, 404);
    movieFails = true;
    const PageResponse failed =
        server.Answer("GET", "https://vorlenta.invalid/content/game.swf?load=2");
    EXPECT_EQ(failed.status, 500);
    EXPECT_TRUE(Body(failed).empty());
}

// What a movie loads by relative URL, resolved against its own address, and what a hostile one
// may try: nothing outside the content root is ever looked up, and the page's files and the
// movie's never stand in for each other.
TEST_F(PageServerTest, ServesTheMoviesContentBelowItsFolderAndNothingOutsideIt) {
    struct ContentCase {
        std::string_view path;
        int status;
        std::string_view contentType;
        std::string_view body;
    };
    // Escapes are decoded before the name is judged: %67ame.swf is the movie, and %2e%2e is
    // refused just as ".." is. An escaped slash is refused even though data/config.xml exists, so
    // separators have to be written plainly. Dot segments are not resolved either:
    // levels/../data.txt would lead to a file that is there and still gets 404. The type ignores
    // the case of the extension, as music.MP3 shows.
    for (const ContentCase& c : {
             ContentCase{"/content/data.txt", 200, "text/plain", "score=1"},
             {"/content/data.txt?nocache=7#x", 200, "text/plain", "score=1"},
             {"/content/data/config.xml", 200, "application/xml", "<config/>"},
             {"/content/levels/level2.swf", 200, "application/x-shockwave-flash", "FWS level"},
             {"/content/music.MP3", 200, "audio/mpeg", "ID3"},
             {"/content/caf%C3%A9%20menu.txt", 200, "text/plain", "menu"},
             {"/content/index.html", 200, "text/html", "the movie's page"},
             {"/content/ruffle/ruffle.js", 200, "text/javascript", "the movie's script"},
             // The movie itself is the player's copy, whatever the bundle holds under its name.
             {"/content/game.swf", 200, "application/x-shockwave-flash", "FWS movie"},
             {"/content/%67ame.swf", 200, "application/x-shockwave-flash", "FWS movie"},
             {"/index.html", 200, "text/html", "html"},
             {"/content/missing.txt", 404, "text/plain", ""},
             {"/content/", 404, "text/plain", ""},
             {"/content", 404, "text/plain", ""},
             {"/content/broken", 500, "text/plain", ""},
             {"/content/../index.html", 404, "text/plain", ""},
             {"/content/levels/../data.txt", 404, "text/plain", ""},
             {"/content/%2e%2e/index.html", 404, "text/plain", ""},
             {"/content/%2E%2E/index.html", 404, "text/plain", ""},
             {"/content/.%2e/index.html", 404, "text/plain", ""},
             {"/content/./data.txt", 404, "text/plain", ""},
             {"/content/data%2fconfig.xml", 404, "text/plain", ""},
             {"/content/data%2Fconfig.xml", 404, "text/plain", ""},
             {"/content/data%5cconfig.xml", 404, "text/plain", ""},
             {"/content/data\\config.xml", 404, "text/plain", ""},
             {"/content/..%5cindex.html", 404, "text/plain", ""},
             {"/content/data.txt%00.swf", 404, "text/plain", ""},
             {"/content/data.txt%0a", 404, "text/plain", ""},
             {"/content//etc/passwd", 404, "text/plain", ""},
             {"/content/%2fetc/passwd", 404, "text/plain", ""},
             {"/content/data%", 404, "text/plain", ""},
             {"/content/data%2", 404, "text/plain", ""},
             {"/content/data%zz", 404, "text/plain", ""},
             {"/content/levels/", 404, "text/plain", ""},
             {"/ruffle/../content/data.txt", 404, "text/plain", ""},
         }) {
        const PageResponse response =
            server.Answer("GET", std::string(PageOrigin) + std::string(c.path));
        EXPECT_EQ(response.status, c.status) << c.path;
        EXPECT_EQ(Header(response, "Content-Type"), c.contentType) << c.path;
        EXPECT_EQ(Body(response), Bytes(c.body)) << c.path;
    }
    // The statuses cannot show this by themselves, since the fake source would answer a name such
    // as "../index.html" with nothing and that gives 404 as well. The list covers every row of the
    // table above.
    for (const std::string& asked : files->asked) {
        EXPECT_EQ(asked.find(".."), std::string::npos) << asked;
        EXPECT_EQ(asked.find('\\'), std::string::npos) << asked;
        EXPECT_FALSE(asked.starts_with('/')) << asked;
    }
}

TEST(MovieContentTest, AddressesTheMovieBelowTheContentFolderOfThePage) {
    EXPECT_EQ(MovieContent().MovieAddress(), "content/movie.swf");
    // Each part of the entry is percent-encoded as UTF-8, while the slash between the parts stays
    // as it is.
    EXPECT_EQ(MovieContent("levels/caf\xc3\xa9 1.swf", nullptr).MovieAddress(),
              "content/levels/caf%C3%A9%201.swf");
    // Without a source, the root holds the movie alone.
    EXPECT_EQ(MovieContent().Find("movie.swf").kind, ContentAnswer::Kind::Movie);
    EXPECT_EQ(MovieContent().Find("data.txt").kind, ContentAnswer::Kind::Missing);
    // An entry has to follow the same rules as a requested path, and a bad one already fails in
    // the constructor, before any request.
    for (std::string_view entry : {"", "../game.swf", "/game.swf", "a//b.swf", "a\\b.swf"}) {
        EXPECT_THROW(MovieContent(std::string(entry), nullptr), Failure) << entry;
    }
}

TEST(PageResponseTest, GivesItsHeadersOneALine) {
    PageResponse response;
    response.headers = {{"Content-Type", "application/wasm"}, {"Cache-Control", "no-store"}};
    // CRLF stands between the lines and not after the last one.
    EXPECT_EQ(response.HeaderLines(), "Content-Type: application/wasm\r\nCache-Control: no-store");
}

}  // namespace
}  // namespace vorlenta
