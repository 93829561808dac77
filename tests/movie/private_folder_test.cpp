/*
 * Tests the folder a player makes for itself inside the temporary folder, and the clearing of
 * folders that dead players left behind. A PrivateFolder has to get a new name, be open to its
 * owner alone and take its contents along when it goes. ClearLeftoverFolders has to tell a dead
 * copy's folder from a live one's, which takes a second process: OtherCopy forks one that either
 * keeps running or ends without cleaning up. Cases with a folder of another user run only as root.
 */
#include "movie/private_folder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "movie/failure.hpp"
#include "movie/file_error.hpp"
#include "support/test_files.hpp"

namespace vorlenta {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// A uid no file of the test's own user has: stands for another user of the machine.
constexpr uid_t OtherUser = 65534;

// A player in another process: it makes its folder, writes its movie in it and says where, then
// either runs until told to end or dies on the spot, as a crash or a power loss ends it.
class OtherCopy {
public:
    enum class Ending { RunsOn, Crashes };

    // Returns only once the child's folder and movie exist, because the child sends the path after
    // it has written both.
    OtherCopy(const fs::path& temporaryFolder, Ending ending) {
        int report[2];
        int release[2];
        if (::pipe(report) != 0 || ::pipe(release) != 0) throw std::runtime_error("no pipe");
        // The pipes are made before the fork so that both processes hold them, and each side then
        // closes the ends it does not use. A child that kept the write end of release would never
        // see that pipe end, and a parent that kept the write end of report would block if the
        // child died before reporting.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(report[0]);
            ::close(release[1]);
            auto* folder = new PrivateFolder(temporaryFolder);
            WriteBytes(fs::path(folder->Path()) / "Nabrix_Holiday.swf",
                       Bytes("FWS the other copy's"));
            // The newline tells the parent where the path ends.
            const std::string path = fs::path(folder->Path()).string() + "\n";
            if (::write(report[1], path.data(), path.size()) < 0) ::_exit(1);
            char ignored;
            // Nothing is ever written to this pipe. The read returns when the parent's write end
            // closes, which also happens if the test process itself dies, so no child is left
            // running.
            if (ending == Ending::RunsOn) (void)::read(release[0], &ignored, 1);
            // No destructor runs: what a copy that ends cleanly removes is not the point here.
            ::_exit(0);
        }
        ::close(report[1]);
        ::close(release[0]);
        release_ = release[1];
        std::string path;
        char c;
        while (::read(report[0], &c, 1) == 1 && c != '\n') path += c;
        ::close(report[0]);
        folder_ = path;
        // Waits until the child is gone, and with it any lock it held. Otherwise a clearing right
        // after the constructor could still meet a live process.
        if (ending == Ending::Crashes) Wait();
    }

    // Closing the pipe has to come before the wait, or a running child would block on its read and
    // the parent on the child. A copy forked later inherits this write end too, so two running
    // copies must be destroyed in the reverse order of their making, as local variables are.
    ~OtherCopy() {
        ::close(release_);
        Wait();
    }

    const fs::path& Folder() const { return folder_; }

private:
    // Runs twice for a crashed copy, from the constructor and from the destructor. Resetting pid_
    // makes the second call do nothing, where it would otherwise wait for a pid that has already
    // been reaped.
    void Wait() {
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int release_ = -1;
    fs::path folder_;
};

TEST(PrivateFolderTest, IsAFreshOwnerOnlyFolderOfItsOwnThatGoesWithEverythingInIt) {
    TempDir temporary;
    WriteBytes(temporary / "victim", Bytes("not the player's"));
    // With a umask of 0 nothing is masked out, so the 0700 checked below has to come from the code
    // that makes the folder and not from the settings of whoever runs the test.
    const mode_t umask = ::umask(0);
    // Held in an optional so that the test can destroy it halfway through, while second lives on
    // and shows that only one folder goes.
    std::optional<PrivateFolder> first(std::in_place, temporary.path());
    ::umask(umask);
    const PrivateFolder second(temporary.path());

    EXPECT_EQ(fs::path(first->Path()).parent_path(), temporary.path());
    EXPECT_TRUE(IsPrivateFolderName(fs::path(first->Path()).filename().string()));
    EXPECT_NE(first->Path(), second.Path());
    struct stat status {};
    // lstat does not follow links, so a link to a folder would not pass for the folder itself. The
    // mask 07777 brings in the setuid, setgid and sticky bits, which must be clear too.
    ASSERT_EQ(::lstat(first->Path().c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0700u);

    WriteBytes(fs::path(first->Path()) / "Nabrix_Holiday.swf", Bytes("FWS"));
    fs::create_directories(fs::path(first->Path()) / "engine" / "cache");
    WriteBytes(fs::path(first->Path()) / "engine" / "cache" / "data", Bytes("cached"));
    // Removal has to delete the links and not what they lead to. Following the second one would
    // empty the temporary folder, with victim and the other private folder in it.
    fs::create_symlink(temporary / "victim", fs::path(first->Path()) / "link-to-a-file");
    fs::create_directory_symlink(temporary.path(), fs::path(first->Path()) / "link-to-a-folder");
    first.reset();

    EXPECT_THAT(test::NamesIn(temporary.path()),
                UnorderedElementsAre("victim", fs::path(second.Path()).filename().string()));
    EXPECT_EQ(ReadBytes(temporary / "victim"), Bytes("not the player's"));
}

TEST(PrivateFolderTest, RefusesATemporaryFolderWhereAnotherUserCouldRenameIt) {
    struct Case {
        const char* what;
        mode_t mode;
        bool ownedByAnotherUser;
        bool safe;
    };
    // What counts is who may rename an entry. Write access to a folder is enough for that unless
    // the sticky bit is set, and the bit leaves the right to the owner of the entry and to the
    // owner of the folder. So 01777 passes for the user's own folder and fails for another user's.
    const Case cases[] = {
        {"the user's own", 0700, false, true},
        {"shared like /tmp, with the sticky bit", 01777, false, true},
        {"readable by all, writable by its owner alone", 0755, false, true},
        {"writable by all without the sticky bit", 0777, false, false},
        {"writable by its group without the sticky bit", 0770, false, false},
        {"another user's, whom the sticky bit does not stop", 01777, true, false},
        {"another user's, writable by them alone", 0755, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.ownedByAnotherUser && ::geteuid() != 0) {
            std::printf("SKIPPED: %s: needs root to give a folder to another user\n", c.what);
            continue;
        }
        TempDir scratch;
        const fs::path temporary = scratch / "temp";
        fs::create_directory(temporary);
        // Set apart from the making of the folder, because the umask could strip the write bits
        // for group and others that a case depends on.
        ASSERT_EQ(::chmod(temporary.c_str(), c.mode), 0);
        if (c.ownedByAnotherUser) {
            ASSERT_EQ(::chown(temporary.c_str(), OtherUser, OtherUser), 0);
        }

        EXPECT_EQ(IsSafeTemporaryFolder(temporary.native()), c.safe);
        if (c.safe) {
            EXPECT_NO_THROW(PrivateFolder{temporary.native()});
        } else {
            EXPECT_THAT([&] { PrivateFolder{temporary.native()}; },
                        testing::ThrowsMessage<Failure>(
                            testing::HasSubstr("cannot write " + temporary.string() +
                                               ": other users may rename what is made there")));
            // The refusal has to come before anything is made, so the folder is still empty.
            EXPECT_THAT(test::NamesIn(temporary), testing::IsEmpty());
        }
    }
}

TEST(PrivateFolderTest, ReachesItsFilesWhereverItsNameNowLeads) {
    TempDir temporary;
    std::optional<PrivateFolder> folder(std::in_place, temporary.path());
    const fs::path made = folder->Path();
    WriteBytes(folder->FilePath("Nabrix_Holiday.swf"), Bytes("FWS its own"));

    // Moves the folder away and puts another with a file of the same name in its place. FilePath
    // must still lead to the first one, so it cannot depend on the name that Path gave at the
    // start.
    fs::rename(made, temporary / "aside");
    fs::create_directory(made);
    WriteBytes(made / "Nabrix_Holiday.swf", Bytes("FWS another's"));

    EXPECT_EQ(ReadBytes(folder->FilePath("Nabrix_Holiday.swf")), Bytes("FWS its own"));
    // Messages name the folder as it is called now.
    EXPECT_EQ(DisplayPath(folder->FilePath("Nabrix_Holiday.swf")),
              (temporary / "aside" / "Nabrix_Holiday.swf").string());
    // Clean-up has to follow the folder too: it empties the one that was moved and leaves the
    // newcomer under the old name alone.
    folder.reset();
    EXPECT_EQ(ReadBytes(made / "Nabrix_Holiday.swf"), Bytes("FWS another's"));
    EXPECT_THAT(test::NamesIn(temporary / "aside"), testing::IsEmpty());
}

TEST(PrivateFolderTest, NamesAreThePrefixAndSixteenLowerCaseHexDigits) {
    // The near misses have 15 or 17 digits, upper case or a letter past f. The one that starts
    // with x has the right total length, so counting characters is not enough.
    const std::pair<std::string_view, bool> cases[] = {
        {"vorlenta-0123456789abcdef", true},   {"vorlenta-0123456789abcde", false},
        {"vorlenta-0123456789abcdef0", false}, {"vorlenta-0123456789ABCDEF", false},
        {"vorlenta-0123456789abcdeg", false},  {"Nabrix_Holiday.swf", false},
        {"xvorlenta-0123456789abcde", false},  {"vorlenta-", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(IsPrivateFolderName(name), expected) << name;
}

TEST(ClearLeftoverFoldersTest, ClearsOnlyTheFoldersOfCopiesThatNoLongerRun) {
    TempDir temporary;
    // Belongs to the very process that does the clearing, so a lock that conflicts only between
    // processes would not protect it.
    const PrivateFolder own(temporary.path());
    WriteBytes(fs::path(own.Path()) / "Nabrix_Holiday.swf", Bytes("FWS this copy's"));
    const OtherCopy running(temporary.path(), OtherCopy::Ending::RunsOn);
    const OtherCopy crashed(temporary.path(), OtherCopy::Ending::Crashes);
    // Makes sure the crash did leave a folder, as its absence at the end would otherwise prove
    // nothing.
    ASSERT_TRUE(fs::exists(crashed.Folder() / "Nabrix_Holiday.swf"));

    // What others may plant under the names of leftovers: a link to an unlocked folder of that
    // name elsewhere, a plain file, and (where the test can make one) another user's folder.
    TempDir elsewhere;
    // The target's name fits the pattern as well, so code that followed the link would find
    // nothing against deleting "keep".
    const fs::path target = elsewhere / "vorlenta-00000000000000aa";
    fs::create_directory(target);
    WriteBytes(target / "keep", Bytes("kept"));
    fs::create_directory_symlink(target, temporary / "vorlenta-00000000000000aa");
    WriteBytes(temporary / "vorlenta-00000000000000bb", Bytes("a file, not a folder"));
    fs::create_directory(temporary / "vorlenta-not-ours");
    std::vector<std::string> planted = {"vorlenta-00000000000000aa", "vorlenta-00000000000000bb",
                                        "vorlenta-not-ours"};
    // Root could delete the other user's folder, so file permissions do not protect it here: the
    // clearing itself has to pass it over.
    if (::geteuid() == 0) {
        const fs::path foreign = temporary / "vorlenta-00000000000000cc";
        fs::create_directory(foreign);
        WriteBytes(foreign / "theirs", Bytes("another user's"));
        ASSERT_EQ(::chown(foreign.c_str(), OtherUser, OtherUser), 0);
        planted.push_back(foreign.filename().string());
    }

    ClearLeftoverFolders(temporary.path());

    EXPECT_FALSE(fs::exists(fs::symlink_status(crashed.Folder())));
    std::vector<std::string> expected = planted;
    expected.push_back(fs::path(own.Path()).filename().string());
    expected.push_back(running.Folder().filename().string());
    // Whole lists are compared in order, and the names of the private folders are not known
    // beforehand, so the expected names are sorted here.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(test::NamesIn(temporary.path()), expected);
    EXPECT_EQ(ReadBytes(fs::path(own.Path()) / "Nabrix_Holiday.swf"), Bytes("FWS this copy's"));
    EXPECT_EQ(ReadBytes(running.Folder() / "Nabrix_Holiday.swf"), Bytes("FWS the other copy's"));
    EXPECT_THAT(test::NamesIn(target), ElementsAre("keep"));
    if (::geteuid() == 0) {
        EXPECT_THAT(test::NamesIn(temporary / "vorlenta-00000000000000cc"), ElementsAre("theirs"));
    }
}

TEST(ClearLeftoverFoldersTest, LetsTheFolderOfACopyThatHasEndedGoOnceItsLockIsFree) {
    TempDir temporary;
    fs::path folder;
    {
        // The first clearing runs while the other copy lives. At the end of this block the
        // destructor waits for the child, so the second clearing meets a folder whose owner is
        // certainly gone.
        const OtherCopy running(temporary.path(), OtherCopy::Ending::RunsOn);
        folder = running.Folder();
        ClearLeftoverFolders(temporary.path());
        ASSERT_TRUE(fs::exists(folder / "Nabrix_Holiday.swf"));
    }
    ClearLeftoverFolders(temporary.path());
    EXPECT_TRUE(test::NamesIn(temporary.path()).empty());
}

}  // namespace
}  // namespace vorlenta
