#include "app/stable_movie_control.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "fake_playback_control.hpp"
#include "test_files.hpp"

namespace vorlenta {
namespace {

using test::Bytes;
using test::ReadBytes;
using test::WriteBytes;

ino_t FileIdOf(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

class StableMovieControlTest : public testing::Test {
protected:
    StableMovieControlTest() {
        std::filesystem::create_directory(folder / "private");
        WriteBytes(movie, Bytes("FWS movie"));
    }

    test::TempDir folder;
    const std::filesystem::path movie = folder / "private" / "Nabrix_Game.swf";
    const std::filesystem::path stable = folder / "Nabrix_Game.swf";
    test::FakePlaybackControl control;
};

// The control's path is the same on every run, whatever the private folder's name.
TEST_F(StableMovieControlTest, TheControlGetsACopyAtTheStablePath) {
    {
        StableMovieControl stableControl(control, stable.native());
        stableControl.SetMovie(movie.native());
        EXPECT_EQ(control.movie, stable);
        EXPECT_EQ(ReadBytes(stable), Bytes("FWS movie"));
        stableControl.SetMovie(EmptyMovie);
        EXPECT_EQ(control.movie, EmptyMovie);
    }
    EXPECT_FALSE(std::filesystem::exists(stable));
}

// A second copy of the same player file finds the copy as it needs it and leaves it alone; a
// different movie of the same name replaces it.
TEST_F(StableMovieControlTest, ACopyOfTheSameBytesIsLeftAsItIs) {
    StableMovieControl first(control, stable.native());
    first.SetMovie(movie.native());
    const ino_t before = FileIdOf(stable);

    test::FakePlaybackControl otherControl;
    std::optional<StableMovieControl> second(std::in_place, otherControl, stable.native());
    second->SetMovie(movie.native());
    EXPECT_EQ(FileIdOf(stable), before);

    WriteBytes(movie, Bytes("FWS another version"));
    second->SetMovie(movie.native());
    EXPECT_EQ(otherControl.movie, stable);
    EXPECT_EQ(ReadBytes(stable), Bytes("FWS another version"));

    // Gone with one copy, made again by the other's next Play.
    second.reset();
    EXPECT_FALSE(std::filesystem::exists(stable));
    first.SetMovie(movie.native());
    EXPECT_EQ(ReadBytes(stable), Bytes("FWS another version"));
}

TEST_F(StableMovieControlTest, WhereNoCopyCanBeMadeTheMovieIsGivenWhereItIs) {
    WriteBytes(folder / "blocked", Bytes(""));
    StableMovieControl stableControl(control, (folder / "blocked" / "Nabrix_Game.swf").native());
    stableControl.SetMovie(movie.native());
    EXPECT_EQ(control.movie, movie);
}

}  // namespace
}  // namespace vorlenta
