#include "flash/ruffle/page_server.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "movie/input_file.hpp"
#include "support/test_files.hpp"

namespace vorlenta {
namespace {

using test::Bytes;

// A bundle of two files, laid out as make_page_bundle.py writes one, stored as they are.
std::vector<std::byte> TwoFileBundle() {
    std::vector<std::byte> bytes = Bytes("VPB1");
    auto put = [&bytes](std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i) bytes.push_back(std::byte((value >> (8 * i)) & 0xFF));
    };
    put(2, 4);
    for (std::string_view path : {"/index.html", "/ruffle/core.wasm"}) {
        put(static_cast<std::uint32_t>(path.size()), 2);
        const std::vector<std::byte> name = Bytes(path);
        bytes.insert(bytes.end(), name.begin(), name.end());
        put(4, 4);
        put(4, 4);
        put(0, 1);
    }
    const std::vector<std::byte> content = Bytes("htmlwasm");
    bytes.insert(bytes.end(), content.begin(), content.end());
    return bytes;
}

class PageServerTest : public testing::Test {
protected:
    std::string Header(const PageResponse& response, const std::string& name) const {
        for (const auto& [key, value] : response.headers) {
            if (key == name) return value;
        }
        return "";
    }

    // What the engine reads of the body: a page file's bytes, or the movie's file from its start.
    static std::vector<std::byte> Body(const PageResponse& response) {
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
    PageServer server{bundle, [this]() -> std::unique_ptr<InputFile> {
                          if (movieFails) throw std::runtime_error("cannot read");
                          if (!movie) return nullptr;
                          return std::make_unique<InputFile>(movie->native());
                      }};

    void SetUp() override { test::WriteBytes(*movie, Bytes("FWS movie")); }
};

struct RequestCase {
    std::string_view method;
    std::string_view url;
    int status;
    std::string_view contentType;
    std::string_view body;
};

TEST_F(PageServerTest, AnswersOnlyTheBundlesFilesAndTheMovieOnItsOwnOrigin) {
    for (const RequestCase& c : {
             RequestCase{"GET", "https://vorlenta.invalid/index.html", 200, "text/html", "html"},
             {"GET", "https://vorlenta.invalid/index.html?x=1#top", 200, "text/html", "html"},
             {"GET", "https://vorlenta.invalid/ruffle/core.wasm", 200, "application/wasm", "wasm"},
             {"GET", "https://vorlenta.invalid/movie.swf?load=3", 200,
              "application/x-shockwave-flash", "FWS movie"},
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
             {"HEAD", "https://vorlenta.invalid/movie.swf", 405, "text/plain", ""},
         }) {
        const PageResponse response = server.Answer(c.method, c.url);
        EXPECT_EQ(response.status, c.status) << c.method << " " << c.url;
        EXPECT_EQ(Header(response, "Content-Type"), c.contentType) << c.url;
        EXPECT_EQ(Header(response, "Cache-Control"), "no-store") << c.url;
        EXPECT_EQ(Body(response), Bytes(c.body)) << c.url;
    }
}

TEST_F(PageServerTest, AMovieThatIsMissingOrCannotBeReadIsNotServed) {
    movie.reset();
    EXPECT_EQ(server.Answer("GET", "https://vorlenta.invalid/movie.swf?load=1").status, 404);
    movieFails = true;
    const PageResponse failed = server.Answer("GET", "https://vorlenta.invalid/movie.swf?load=2");
    EXPECT_EQ(failed.status, 500);
    EXPECT_TRUE(Body(failed).empty());
}

TEST(PageResponseTest, GivesItsHeadersOneALine) {
    PageResponse response;
    response.headers = {{"Content-Type", "application/wasm"}, {"Cache-Control", "no-store"}};
    EXPECT_EQ(response.HeaderLines(), "Content-Type: application/wasm\r\nCache-Control: no-store");
}

}  // namespace
}  // namespace vorlenta
