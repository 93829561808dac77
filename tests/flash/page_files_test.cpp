/*
 * Checks two functions that judge a page path by its text alone: IsPlainPagePath accepts or
 * refuses it, and MimeTypeOf picks a type from its extension.
 */
#include "flash/ruffle/page_files.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace vorlenta {
namespace {

struct PathCase {
    std::string_view path;
    bool served;
};

// A query, fragment or escape makes the path refused rather than trimmed or decoded. The last row
// gives its length, 16, because a view made from the literal alone would end at the NUL after 11
// characters and pass as a plain name.
TEST(PageFilesTest, ServesOnlyPlainNamesBelowThePageFolder) {
    for (const PathCase c : {
             PathCase{"/index.html", true},
             {"/ruffle/ruffle.js", true},
             {"/ruffle/core.ruffle.0a1b2c3d_e.wasm", true},
             {"/player-2.css", true},
             {"", false},
             {"/", false},
             {"index.html", false},
             {"/../index.html", false},
             {"/ruffle/../../etc/passwd", false},
             {"/..", false},
             {"//etc/passwd", false},
             {"/ruffle//ruffle.js", false},
             {"/index.html?x=1", false},
             {"/index.html#top", false},
             {"/%2e%2e/passwd", false},
             {"/a b.html", false},
             {"/a\\b.html", false},
             {"/a:b.html", false},
             {"/caf\xc3\xa9.html", false},
             {std::string_view("/index.html\0.png", 16), false},
         }) {
        EXPECT_EQ(IsPlainPagePath(c.path), c.served) << c.path;
    }
}

// Only the last extension counts: ruffle.js.map gets the fallback type and not the script's, as
// does /html, which has no dot.
TEST(PageFilesTest, GivesEachFileTheTypeOfItsExtension) {
    for (const auto& [path, type] : {
             std::pair<std::string_view, std::string_view>{"/index.html", "text/html"},
             {"/ruffle/ruffle.js", "text/javascript"},
             {"/player.css", "text/css"},
             {"/ruffle/core.wasm", "application/wasm"},
             {"/ruffle/ruffle.js.map", "application/octet-stream"},
             {"/html", "application/octet-stream"},
         }) {
        EXPECT_EQ(MimeTypeOf(path), type) << path;
    }
}

}  // namespace
}  // namespace vorlenta
