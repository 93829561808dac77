#include "movie/folder_content.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "movie/failure.hpp"
#include "support/failing_system_calls.hpp"
#include "support/test_files.hpp"

namespace vorlenta {
namespace {

using test::Bytes;

// A player file's folder with a movie's files beside it, and a secret of the user's beside the
// folder that no path or link may reach.
class FolderContentTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(game / "levels");
        std::filesystem::create_directories(game / "data");
        test::WriteBytes(game / "data.txt", Bytes("score=1"));
        test::WriteBytes(game / "levels" / "level2.swf", Bytes("FWS level"));
        test::WriteBytes(game / "data" / "config.xml", Bytes("<config/>"));
        test::WriteBytes(game / "empty.txt", {});
        test::WriteBytes(scratch / "secret.txt", Bytes("the user's secret"));
        std::filesystem::create_symlink("levels/level2.swf", game / "inside-link.swf");
        std::filesystem::create_symlink("levels", game / "inside-folder");
        std::filesystem::create_symlink("../secret.txt", game / "relative-out.txt");
        std::filesystem::create_symlink(scratch / "secret.txt", game / "absolute-out.txt");
        std::filesystem::create_symlink(scratch.path(), game / "folder-out");
        std::filesystem::create_symlink("/proc/self/root/etc/hostname", game / "magic-out.txt");
        std::filesystem::create_symlink("/proc/self/cwd", game / "cwd");
    }

    std::optional<std::string> Read(std::string_view path) const {
        const std::optional<std::vector<std::byte>> bytes = content->Read(path);
        if (!bytes) return std::nullopt;
        return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    }

    test::TempDir scratch;
    std::filesystem::path game = scratch / "game";
    std::unique_ptr<ContentSource> content;
};

TEST_F(FolderContentTest, ReadsTheFilesInTheFolderAndBelowIt) {
    content = OpenFolderContent(game.native());
    EXPECT_EQ(Read("data.txt"), "score=1");
    EXPECT_EQ(Read("levels/level2.swf"), "FWS level");
    EXPECT_EQ(Read("data/config.xml"), "<config/>");
    EXPECT_EQ(Read("empty.txt"), "");
    EXPECT_EQ(Read("inside-link.swf"), "FWS level");
    EXPECT_EQ(Read("inside-folder/level2.swf"), "FWS level");
    EXPECT_EQ(Read("missing.txt"), std::nullopt);
    EXPECT_EQ(Read("levels/missing.swf"), std::nullopt);
    EXPECT_EQ(Read("data.txt/more"), std::nullopt);
}

// A movie made for the projector on Windows names its files in any case, as Windows took them.
TEST_F(FolderContentTest, ANameInAnotherCaseReadsTheOneFileOfThatName) {
    test::WriteBytes(game / "Twin.txt", Bytes("upper"));
    test::WriteBytes(game / "twin.txt", Bytes("lower"));
    content = OpenFolderContent(game.native());
    EXPECT_EQ(Read("DATA.TXT"), "score=1");
    EXPECT_EQ(Read("Levels/Level2.SWF"), "FWS level");
    EXPECT_EQ(Read("INSIDE-FOLDER/level2.swf"), "FWS level");
    EXPECT_EQ(Read("twin.txt"), "lower");
    EXPECT_EQ(Read("Twin.txt"), "upper");
    // Two names fold alike: neither is the one meant.
    EXPECT_EQ(Read("TWIN.TXT"), std::nullopt);
    for (std::string_view path : {"Relative-Out.txt", "FOLDER-OUT/secret.txt", "Magic-Out.txt",
                                  "LEVELS/../../secret.txt", "Missing.txt", "DATA.TXT/more"}) {
        EXPECT_EQ(Read(path), std::nullopt) << path;
    }
}

TEST_F(FolderContentTest, NothingOutsideTheFolderIsReachedByAnyPathOrLink) {
    content = OpenFolderContent(game.native());
    const std::string outside = (scratch / "secret.txt").string();
    for (std::string_view path : {
             "../secret.txt",
             "levels/../../secret.txt",
             "levels/../data.txt",
             "./data.txt",
             "/etc/hostname",
             outside.c_str(),
             "levels//level2.swf",
             "",
             "levels\\level2.swf",
             "relative-out.txt",
             "absolute-out.txt",
             "folder-out/secret.txt",
             "magic-out.txt",
             "cwd/CMakeLists.txt",
             "levels",
         }) {
        EXPECT_EQ(Read(path), std::nullopt) << path;
    }
    EXPECT_EQ(Read(std::string_view("data.txt\0.swf", 13)), std::nullopt);
}

// A kernel without openat2, or a sandbox that filters it: part by part, following no link, so
// the links inside go too, and nothing outside is reached all the same.
TEST_F(FolderContentTest, WithoutOpenat2NoLinkIsFollowed) {
    EXPECT_EXIT(
        {
            if (!test::FailSystemCalls({{SYS_openat2, ENOSYS}})) std::_Exit(2);
            content = OpenFolderContent(game.native());
            const bool plainFilesRead =
                Read("data.txt") == "score=1" && Read("levels/level2.swf") == "FWS level";
            bool nothingElse = true;
            for (std::string_view path :
                 {"inside-link.swf", "inside-folder/level2.swf", "relative-out.txt",
                  "absolute-out.txt", "folder-out/secret.txt", "magic-out.txt"}) {
                nothingElse = nothingElse && !Read(path);
            }
            std::_Exit(plainFilesRead && nothingElse ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Read as a movie asks for it: a pipe would wait for a writer for good, and a device is no file.
TEST_F(FolderContentTest, OnlyRegularFilesAreReadAndNothingWaits) {
    ASSERT_EQ(::mkfifo((game / "pipe").c_str(), 0600), 0);
    const bool device = ::mknod((game / "null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    content = OpenFolderContent(game.native());
    EXPECT_EQ(Read("pipe"), std::nullopt);
    if (device) {
        EXPECT_EQ(Read("null"), std::nullopt);
    }
}

// The player holds the folder itself from the start: one moved aside and replaced by another of
// the same name redirects nothing.
TEST_F(FolderContentTest, KeepsToTheFolderItOpenedWhenItIsReplaced) {
    content = OpenFolderContent(game.native());
    std::filesystem::rename(game, scratch / "moved");
    std::filesystem::create_directories(game);
    test::WriteBytes(game / "data.txt", Bytes("planted"));
    EXPECT_EQ(Read("data.txt"), "score=1");
}

TEST_F(FolderContentTest, AFolderThatCannotBeOpenedIsNamed) {
    try {
        OpenFolderContent((scratch / "nowhere").native());
        FAIL() << "no error";
    } catch (const Failure& error) {
        EXPECT_NE(std::string(error.what()).find("nowhere"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace vorlenta
