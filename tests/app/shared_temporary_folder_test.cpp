// Players that share one temporary folder, with each other and with whatever others put there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/main_form.hpp"
#include "fake_main_window.hpp"
#include "fake_platform.hpp"
#include "fake_playback_control.hpp"
#include "movie/private_folder.hpp"
#include "player_file.hpp"
#include "support/swf_writer.hpp"
#include "support/test_files.hpp"

namespace vorlenta::test {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

// Two users of the machine besides the test's own: the one who runs the player, and the one who
// planted a file before.
constexpr uid_t PlayingUser = 65533;
constexpr uid_t PlantingUser = 65534;

// One running player file: its own window, control and platform, as one process has them.
struct Copy {
    Copy(const fs::path& programPath, const fs::path& temporaryFolder)
        : platform(programPath, temporaryFolder) {}

    FakeMainWindow window;
    FakePlaybackControl control;
    FakePlatform platform;
    TMainForm form{window, control, platform};
};

// The folder the movie is in, by the name it has now: the player reaches it through the folder's
// descriptor.
fs::path FolderOf(const TMainForm& form) {
    return fs::canonical(form.MoviePath()).parent_path();
}

fs::path WriteProgram(const fs::path& folder, const std::vector<std::byte>& playerFile) {
    fs::create_directories(folder);
    WriteBytes(folder / "Holiday", playerFile);
    return folder / "Holiday";
}

TEST(SharedTemporaryFolderTest, CopiesOfTheSameNameEachKeepTheirOwnMovie) {
    TempDir scratch;
    const fs::path temporary = scratch / "temp";
    fs::create_directory(temporary);
    const auto movieA = MinimalMovie({0, 16000, 0, 12000}, Compression::Zlib);
    const auto movieB = MinimalMovie({0, 8000, 0, 6000}, Compression::None);
    Copy a(WriteProgram(scratch / "a", PlayerFile(movieA)), temporary);
    auto b = std::make_unique<Copy>(WriteProgram(scratch / "b", PlayerFile(movieB)), temporary);
    ASSERT_TRUE(a.form.Start());
    ASSERT_TRUE(b->form.Start());

    EXPECT_NE(FolderOf(a.form), FolderOf(b->form));
    EXPECT_EQ(fs::path(a.form.MoviePath()).filename(), fs::path(b->form.MoviePath()).filename());
    EXPECT_EQ(ReadBytes(a.form.MoviePath()), movieA);
    EXPECT_EQ(ReadBytes(b->form.MoviePath()), movieB);

    // Play makes the movie again where it was, from its own player file.
    a.form.btnStopClick();
    b->form.btnStopClick();
    fs::remove(a.form.MoviePath());
    a.form.btnPlayClick();
    b->form.btnPlayClick();
    EXPECT_EQ(a.control.movie, a.form.MoviePath());
    EXPECT_EQ(ReadBytes(a.form.MoviePath()), movieA);
    EXPECT_EQ(ReadBytes(b->form.MoviePath()), movieB);

    // A copy of the same name whose start fails, and one that ends, take only their own.
    Copy failing(WriteProgram(scratch / "c", PlayerFile(DamagedCompressedMovie())), temporary);
    EXPECT_FALSE(failing.form.Start());
    const fs::path folderB = FolderOf(b->form);
    b->form.FormDestroy();
    b.reset();
    EXPECT_FALSE(fs::exists(folderB));
    EXPECT_EQ(ReadBytes(a.form.MoviePath()), movieA);
    EXPECT_THAT(NamesIn(temporary), ElementsAre(FolderOf(a.form).filename()));
}

// A child process as `user`, running `act`; its exit status.
int RunAs(uid_t user, const std::function<int()>& act) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(90);
        ::_exit(act());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SharedTemporaryFolderTest, AFolderSwappedUnderTheRunningPlayerRedirectsNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two other users";
    TempDir scratch;
    const fs::path shared = scratch / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const auto movie = MinimalMovie({0, 16000, 0, 12000}, Compression::Zlib);
    const fs::path program = WriteProgram(scratch / "shows", PlayerFile(movie));
    const auto planted = Bytes("FWS planted by another user");
    int started[2];
    int swapped[2];
    ASSERT_EQ(::pipe(started), 0);
    ASSERT_EQ(::pipe(swapped), 0);

    const pid_t player = ::fork();
    if (player == 0) {
        ::close(started[0]);
        ::close(swapped[1]);
        if (::setgid(PlayingUser) != 0 || ::setuid(PlayingUser) != 0) ::_exit(90);
        Copy copy(program, shared);
        if (!copy.form.Start()) ::_exit(1);
        const std::string name = FolderOf(copy.form).filename().string();
        char done;
        if (::write(started[1], name.data(), name.size()) < 0 || ::close(started[1]) != 0 ||
            ::read(swapped[0], &done, 1) != 1) {
            ::_exit(91);
        }
        if (ReadBytes(copy.control.movie) != movie) ::_exit(2);
        // Played again, and written again from the player file when the movie has gone.
        copy.form.btnStopClick();
        fs::remove(copy.form.MoviePath());
        copy.form.btnPlayClick();
        if (ReadBytes(copy.control.movie) != movie) ::_exit(3);
        copy.form.FormDestroy();
        ::_exit(0);
    }
    ::close(started[1]);
    ::close(swapped[0]);
    std::string name;
    char c;
    while (::read(started[0], &c, 1) == 1) name += c;
    ::close(started[0]);
    ASSERT_TRUE(IsPrivateFolderName(name)) << name;

    // The sticky bit goes while the player runs, and another user renames its folder aside and
    // puts one of their own, with their own movie, under its name.
    fs::permissions(shared, fs::perms::all);
    const int planting = RunAs(PlantingUser, [&] {
        if (::rename((shared / name).c_str(), (shared / "aside").c_str()) != 0) return 1;
        if (::mkdir((shared / name).c_str(), 0755) != 0) return 2;
        WriteBytes(shared / name / "Nabrix_Holiday.swf", planted);
        return 0;
    });
    EXPECT_EQ(planting, 0) << "the other user could not swap the folder";
    (void)::write(swapped[1], "s", 1);
    ::close(swapped[1]);
    int status = 0;
    ::waitpid(player, &status, 0);

    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0)
        << "1: start failed, 2: played another's movie, 3: another's movie after Play";
    EXPECT_EQ(ReadBytes(shared / name / "Nabrix_Holiday.swf"), planted);
    EXPECT_THAT(NamesIn(shared / name), ElementsAre("Nabrix_Holiday.swf"));
    EXPECT_THAT(NamesIn(shared / "aside"), testing::IsEmpty());
}

struct Plant {
    const char* name;
    // Puts something into the shared folder; false when the test cannot make it here.
    std::function<bool(const fs::path& shared, const fs::path& victim)> make;
};
void PrintTo(const Plant& row, std::ostream* out) {
    *out << row.name;
}

class PlantedFileTest : public testing::TestWithParam<Plant> {};

// Runs `player` in a child process, as another user when the test may switch to one, and
// returns its exit status.
int RunAsPlayingUser(const std::function<int()>& player) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(PlayingUser) != 0 || ::setuid(PlayingUser) != 0)) {
            ::_exit(90);
        }
        ::_exit(player());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_P(PlantedFileTest, NeitherBlocksNorRedirectsThePlayer) {
    TempDir scratch;
    // Like /tmp: anyone may create, only the owner may replace or remove.
    const fs::path shared = scratch / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const fs::path victim = scratch / "victim";
    fs::create_directory(victim);
    WriteBytes(victim / "Nabrix_Holiday.swf", Bytes("someone's own file"));
    // The player's user's own files, which a link could make it overwrite.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(victim.c_str(), PlayingUser, PlayingUser), 0);
        ASSERT_EQ(::chown((victim / "Nabrix_Holiday.swf").c_str(), PlayingUser, PlayingUser), 0);
    }
    if (!GetParam().make(shared, victim)) GTEST_SKIP() << "needs root to plant another's file";
    const std::vector<std::string> planted = NamesIn(shared);
    const auto movie = MinimalMovie({0, 16000, 0, 12000}, Compression::Zlib);
    const fs::path program = WriteProgram(scratch / "shows", PlayerFile(movie));

    const int status = RunAsPlayingUser([&] {
        Copy copy(program, shared);
        if (!copy.form.Start()) return 1;
        const fs::path folder = FolderOf(copy.form);
        if (folder.parent_path() != fs::canonical(shared)) return 2;
        if (ReadBytes(copy.form.MoviePath()) != movie) return 3;
        copy.form.FormDestroy();
        return fs::exists(folder) ? 4 : 0;
    });

    EXPECT_EQ(status, 0) << "1: start failed, 2: movie outside its folder, 3: wrong movie, "
                            "4: folder left";
    EXPECT_EQ(NamesIn(shared), planted);
    EXPECT_EQ(ReadBytes(victim / "Nabrix_Holiday.swf"), Bytes("someone's own file"));
    EXPECT_THAT(NamesIn(victim), ElementsAre("Nabrix_Holiday.swf"));
}

bool PlantOthersFile(const fs::path& path) {
    WriteBytes(path, Bytes("FWS planted by another user"));
    return ::geteuid() == 0 && ::chown(path.c_str(), PlantingUser, PlantingUser) == 0 &&
           ::chmod(path.c_str(), 0600) == 0;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedFileTest,
    testing::Values(Plant{"AnotherUsersMovieOfTheSameName",
                          [](const fs::path& shared, const fs::path&) {
                              return PlantOthersFile(shared / "Nabrix_Holiday.swf");
                          }},
                    Plant{"AnotherUsersPartialFileOfTheSameName",
                          [](const fs::path& shared, const fs::path&) {
                              return PlantOthersFile(shared / ".Nabrix_Holiday.swf.part");
                          }},
                    Plant{"ALinkOfTheSameNameToSomeonesFile",
                          [](const fs::path& shared, const fs::path& victim) {
                              fs::create_symlink(victim / "Nabrix_Holiday.swf",
                                                 shared / "Nabrix_Holiday.swf");
                              return true;
                          }},
                    Plant{"ALinkUnderAFolderNameOfOursToSomeonesFolder",
                          [](const fs::path& shared, const fs::path& victim) {
                              fs::create_directory_symlink(victim,
                                                           shared / "vorlenta-0123456789abcdef");
                              return true;
                          }},
                    Plant{"AnotherUsersFolderUnderAFolderNameOfOurs",
                          [](const fs::path& shared, const fs::path&) {
                              const fs::path folder = shared / "vorlenta-0123456789abcdef";
                              fs::create_directory(folder);
                              return PlantOthersFile(folder / "Nabrix_Holiday.swf") &&
                                     ::chown(folder.c_str(), PlantingUser, PlantingUser) == 0;
                          }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlenta::test
