/*
 * Builds player files in a temporary folder, extracts their movie and checks the bytes written,
 * the result or error, and the names left in the folder. A player file is a stub, a length field
 * and the marker QZMK, the movie, then a second length field and marker. With N in that last
 * field, the movie starts at size - 4 - N and is N - 4 bytes long. A missing end marker gives
 * false, while an impossible length or a failed read or write throws `Failure`. Separate tests
 * cover the names derived from the player's path.
 */
#include "movie/embedded_movie.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "movie/failure.hpp"
#include "movie/movie_trailer.hpp"
#include "support/player_file.hpp"
#include "support/swf_writer.hpp"
#include "support/test_files.hpp"

namespace vorlenta {
namespace {

using test::Bytes;
using test::Concat;
using test::PlayerFile;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace std::string_view_literals;

// The player file with its trailer's length field set to `blockLength`.
std::vector<std::byte> WithBlockLength(std::vector<std::byte> file, std::uint32_t blockLength) {
    // Drops the old trailer and appends a new one. A `blockLength` of 0 works too: 0 - 4 wraps to
    // 0xFFFFFFFC, and the 4 that the trailer adds wraps it back to 0.
    file.resize(file.size() - MovieTrailerSize);
    // The trailer counts its leading marker in the length it writes.
    return Concat({file, MovieTrailer(blockLength - 4)});
}

// `dir` must be declared first, because the two paths are built from it and members are
// initialised in order of declaration.
class ExtractEmbeddedMovieTest : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path player = dir / "Holiday";
    std::filesystem::path target = dir / "Nabrix_Holiday.swf";
    std::vector<std::byte> movie =
        test::MinimalMovie({0, 16000, 0, 12000}, test::Compression::Zlib);
};

TEST_F(ExtractEmbeddedMovieTest, CopiesTheMovieByteForByte) {
    WriteBytes(player, PlayerFile(movie));
    EXPECT_TRUE(ExtractEmbeddedMovie(player, target));
    EXPECT_EQ(ReadBytes(target), movie);
    EXPECT_THAT(dir.Names(), ElementsAre("Holiday", "Nabrix_Holiday.swf"));
}

TEST_F(ExtractEmbeddedMovieTest, CopiesAMovieLargerThanTheCopyBuffer) {
    std::vector<std::byte> large(3 * (1 << 20) + 12345);
    // As 7 is odd, any 256 bytes in a row hold each value once, so a copy shifted by fewer than
    // 256 bytes would show.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::byte>(i * 7 + 3);
    WriteBytes(player, PlayerFile(large));
    EXPECT_TRUE(ExtractEmbeddedMovie(player, target));
    EXPECT_EQ(ReadBytes(target), large);
}

TEST_F(ExtractEmbeddedMovieTest, WritesATargetWhoseNameIsAsLongAsTheSystemAllows) {
    // 255 bytes, the longest name most file systems take; the partly written copy beside it must
    // not need a longer one.
    const auto longTarget = dir / ("Nabrix_" + std::string(244, 'n') + ".swf");
    WriteBytes(player, PlayerFile(movie));
    EXPECT_TRUE(ExtractEmbeddedMovie(player, longTarget));
    EXPECT_EQ(ReadBytes(longTarget), movie);
}

TEST_F(ExtractEmbeddedMovieTest, GivesTheMovieToItsOwnerOnly) {
    WriteBytes(player, PlayerFile(movie));
    ASSERT_TRUE(ExtractEmbeddedMovie(player, target));
    using std::filesystem::perms;
    // Exactly 0600: a group or other bit fails the test just as a missing owner bit does.
    EXPECT_EQ(std::filesystem::status(target).permissions() & perms::all,
              perms::owner_read | perms::owner_write);
}

TEST_F(ExtractEmbeddedMovieTest, WithoutTheMarkerReturnsFalseAndWritesNothing) {
    // No marker at all, a marker wrong in its last byte, and a whole marker that is not at the
    // end: the last four bytes of the third file are "MKQZ".
    for (const auto& file : {test::StandInStub(), Bytes("QZMX"), Bytes("xxxxQZMKQZ")}) {
        WriteBytes(player, file);
        EXPECT_FALSE(ExtractEmbeddedMovie(player, target));
        EXPECT_THAT(dir.Names(), ElementsAre("Holiday"));
    }
}

TEST_F(ExtractEmbeddedMovieTest, ReadsTheMarkerAsAStringEndingAtAZeroByte) {
    auto file = PlayerFile(movie);
    file[file.size() - 2] = std::byte{0};  // "QZ\0K"
    WriteBytes(player, file);
    EXPECT_FALSE(ExtractEmbeddedMovie(player, target));
}

TEST_F(ExtractEmbeddedMovieTest, OverwritesAnExistingTemporaryMovie) {
    WriteBytes(target, Bytes("an older, longer movie that is to be replaced entirely"));
    WriteBytes(player, PlayerFile(movie));
    EXPECT_TRUE(ExtractEmbeddedMovie(player, target));
    EXPECT_EQ(ReadBytes(target), movie);
}

TEST_F(ExtractEmbeddedMovieTest, ReplacesASymbolicLinkAtTheTargetInsteadOfFollowingIt) {
    // Opening the target for writing would follow the link and overwrite this file, so its content
    // is checked as well as the target's.
    const auto victim = dir / "victim";
    WriteBytes(victim, Bytes("must stay as it is"));
    std::filesystem::create_symlink(victim, target);
    WriteBytes(player, PlayerFile(movie));

    EXPECT_TRUE(ExtractEmbeddedMovie(player, target));
    EXPECT_FALSE(std::filesystem::is_symlink(target));
    EXPECT_EQ(ReadBytes(target), movie);
    EXPECT_EQ(ReadBytes(victim), Bytes("must stay as it is"));
}

TEST_F(ExtractEmbeddedMovieTest, ABlockLengthOutsideTheFileIsDamagedAndWritesNothing) {
    const auto sound = PlayerFile(movie);
    const auto size = static_cast<std::uint32_t>(sound.size());
    // Lengths 0 and 4 leave no movie, since the count includes the 4-byte marker. With size - 7
    // the movie would start at byte 3, inside the leading length field. The last two files have a
    // marker but no room for a length field, or for a movie.
    const std::vector<std::vector<std::byte>> files = {
        WithBlockLength(sound, 0),
        WithBlockLength(sound, 4),
        WithBlockLength(sound, size - 7),
        WithBlockLength(sound, 0xFFFFFFFF),
        Bytes("QZMK"),
        Bytes("\x04\x00\x00\x00QZMK"sv),
    };
    for (const auto& file : files) {
        WriteBytes(player, file);
        // An earlier movie is put back each time, to show that a damaged player file neither
        // replaces it nor leaves a partial copy beside it.
        WriteBytes(target, Bytes("the movie from an earlier run"));
        try {
            ExtractEmbeddedMovie(player, target);
            ADD_FAILURE() << "no error for a file of " << file.size() << " bytes";
        } catch (const Failure& error) {
            EXPECT_THAT(error.what(),
                        HasSubstr("the movie appended to " + player.string() + " is damaged: "));
        }
        EXPECT_EQ(ReadBytes(target), Bytes("the movie from an earlier run"));
        EXPECT_THAT(dir.Names(), ElementsAre("Holiday", "Nabrix_Holiday.swf"));
    }
}

TEST_F(ExtractEmbeddedMovieTest, TheWidestSoundBlockLengthIsAccepted) {
    // N = size - 8: the movie runs from byte 4, right after the first field.
    auto file = Concat({Bytes("\x08\x00\x00\x00QZMK"sv), movie});
    // This trailer only brings the file to its full size; the next line replaces it, now that the
    // size is known. For a 100-byte movie the file grows from 108 to 116 bytes, N becomes 108, and
    // the movie is the 104 bytes from 4 up to 108.
    file = Concat({file, MovieTrailer(static_cast<std::uint32_t>(file.size() - 8))});
    file = WithBlockLength(file, static_cast<std::uint32_t>(file.size() - 8));
    WriteBytes(player, file);
    EXPECT_TRUE(ExtractEmbeddedMovie(player, target));
    EXPECT_EQ(ReadBytes(target), std::vector(file.begin() + 4, file.end() - 8));
}

TEST_F(ExtractEmbeddedMovieTest, AFileTooShortForTheMarkerIsAReadErrorAndWritesNothing) {
    // Fewer than four bytes cannot be compared with the marker, so these files throw, where a
    // longer file without the marker returns false.
    for (const auto& file : {std::vector<std::byte>{}, Bytes("QZM")}) {
        WriteBytes(player, file);
        EXPECT_THAT(
            [&] { ExtractEmbeddedMovie(player, target); },
            ::testing::ThrowsMessage<Failure>(HasSubstr("cannot read " + player.string() + ": ")));
        EXPECT_THAT(dir.Names(), ElementsAre("Holiday"));
    }
}

TEST_F(ExtractEmbeddedMovieTest, AMissingPlayerFileIsAnErrorNamingIt) {
    EXPECT_THAT(
        [&] { ExtractEmbeddedMovie(player, target); },
        ::testing::ThrowsMessage<Failure>(HasSubstr("cannot open " + player.string() + ": ")));
}

TEST_F(ExtractEmbeddedMovieTest, AnUnwritableTargetIsAnErrorNamingItAndLeavesNothing) {
    WriteBytes(player, PlayerFile(movie));
    const auto missingFolder = dir / "no such folder" / "Nabrix_Holiday.swf";
    EXPECT_THAT([&] { ExtractEmbeddedMovie(player, missingFolder); },
                ::testing::ThrowsMessage<Failure>(
                    HasSubstr("cannot write " + missingFolder.string() + ": ")));

    // A folder in the way fails only at the rename, after the whole movie has been written.
    std::filesystem::create_directory(target);
    // The file inside shows that the folder in the way is kept with its content, while the check
    // of the names shows that the written copy is removed after the failed rename.
    WriteBytes(target / "inside", Bytes("kept"));
    EXPECT_THAT(
        [&] { ExtractEmbeddedMovie(player, target); },
        ::testing::ThrowsMessage<Failure>(HasSubstr("cannot write " + target.string() + ": ")));
    EXPECT_THAT(dir.Names(), ElementsAre("Holiday", "Nabrix_Holiday.swf"));
    EXPECT_EQ(ReadBytes(target / "inside"), Bytes("kept"));
}

TEST(MovieBaseNameTest, WindowsCutsTheLastFourCharactersOfTheFileName) {
    // Four characters go whether or not they are an extension, so "Holiday" becomes "Hol", and a
    // name of four or fewer becomes empty. A colon ends the folder part just as a backslash does,
    // even in the middle of a name.
    const std::pair<std::wstring_view, std::wstring_view> cases[] = {
        {L"C:\\Shows\\Holiday.exe", L"Holiday"},
        {L"Show.exe", L"Show"},
        {L"abc", L""},
        {L"abcd", L""},
        {L"abcde", L"a"},
        {L"C:Show.exe", L"Show"},
        {L"Z:\\home\\user\\odd:name.exe", L"name"},
        {L"C:\\Shows\\Holiday.scr", L"Holiday"},
        {L"C:\\Shows\\Holiday", L"Hol"},
        {L"C:\\Shows\\", L""},
    };
    for (const auto& [path, expected] : cases) {
        // Wrapped in a path because a narrow stream cannot print a wide string view.
        EXPECT_EQ(WindowsMovieBaseName(path), expected) << std::filesystem::path(path);
    }
}

TEST(MovieBaseNameTest, PosixKeepsTheWholeFileName) {
    // Only a slash separates here: the extension, a colon and a backslash all stay in the name.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/home/ann/Holiday", "Holiday"}, {"/home/ann/Show.exe", "Show.exe"}, {"abc", "abc"},
        {"/opt/shows/C:Show", "C:Show"},  {"/opt/shows/a\\b", "a\\b"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(PosixMovieBaseName(path), expected) << path;
    }
    // The rule for this platform is the POSIX one, as the Windows rule would give "Hol".
    EXPECT_EQ(MovieBaseName("/proc/self/../Holiday"), "Holiday");
}

TEST(TemporaryMovieNameTest, PrefixesAndSuffixesTheBaseName) {
    EXPECT_EQ(TemporaryMovieName("Holiday"), "Nabrix_Holiday.swf");
    // An empty base name is a real input: the Windows rule gives one for "abc".
    EXPECT_EQ(TemporaryMovieName(""), "Nabrix_.swf");
}

}  // namespace
}  // namespace vorlenta
