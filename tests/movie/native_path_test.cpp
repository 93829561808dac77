/*
 * Holds the path helpers to two measures at once: a table of literal results, and what
 * std::filesystem answers for the same input. One test takes paths apart into parent, file name
 * and stem, the other joins a folder and a name. Both work on strings alone, so none of the paths
 * has to exist.
 */
#include "movie/native_path.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace vorlenta {
namespace {

namespace fs = std::filesystem;

// The players' own path arithmetic gives what std::filesystem gives for the same path.
TEST(NativePathTest, SplitsAsTheStandardLibraryDoes) {
    struct Case {
        const char* path;
        const char* parent;
        const char* fileName;
        const char* stem;
    };
    // A trailing slash leaves an empty file name, so "movies/" splits into "movies" and "". The
    // stem loses just the last extension, and a leading dot starts no extension, so ".hidden" is
    // its own stem.
    const Case cases[] = {
        {"/tmp/vorlenta-0123456789abcdef/Nabrix_Holiday.swf", "/tmp/vorlenta-0123456789abcdef",
         "Nabrix_Holiday.swf", "Nabrix_Holiday"},
        {"/out", "/", "out", "out"},
        {"/", "/", "", ""},
        {"Holiday.exe", "", "Holiday.exe", "Holiday"},
        {"movies/", "movies", "", ""},
        {"movies/.hidden", "movies", ".hidden", ".hidden"},
        {"a/b.tar.gz", "a", "b.tar.gz", "b.tar"},
        {"a/..", "a", "..", ".."},
        {"", "", "", ""},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(ParentPath(each.path), each.parent) << each.path;
        EXPECT_EQ(FileName(each.path), each.fileName) << each.path;
        EXPECT_EQ(FileStem(each.path), each.stem) << each.path;
        EXPECT_EQ(ParentPath(each.path), fs::path(each.path).parent_path().native()) << each.path;
        EXPECT_EQ(FileName(each.path), fs::path(each.path).filename().native()) << each.path;
        EXPECT_EQ(FileStem(each.path), fs::path(each.path).stem().native()) << each.path;
    }
}

TEST(NativePathTest, JoinsWithOneSeparator) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    };
    // A separator goes in only where the folder is not empty and does not already end in one.
    const Case cases[] = {
        {"/tmp", "Nabrix_.swf", "/tmp/Nabrix_.swf"},
        {"/tmp/", "Nabrix_.swf", "/tmp/Nabrix_.swf"},
        {"/", "tmp", "/tmp"},
        {"", ".out.part", ".out.part"},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(JoinPath(each.folder, each.name), each.joined) << each.folder << each.name;
        EXPECT_EQ(JoinPath(each.folder, each.name), (fs::path(each.folder) / each.name).native());
    }
}

}  // namespace
}  // namespace vorlenta
