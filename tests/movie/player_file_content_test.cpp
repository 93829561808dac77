/*
 * Builds player files in memory, writes them to a temporary folder and checks what
 * ReadPlayerFileContent makes of the items that stand before the movie. One kind of item holds a
 * zip of files, another the encoded settings, and the settings give the movie the name under which
 * the bundle serves it. The early tests read good files and look names up in them. The last one
 * runs a table of damaged files and checks the message of each refusal.
 */
#include "movie/player_file_content.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "movie/embedded_movie.hpp"
#include "movie/player_file_items.hpp"
#include "support/bundled_player_file.hpp"
#include "support/player_file.hpp"
#include "support/swf_writer.hpp"
#include "support/test_files.hpp"

namespace vorlenta {
namespace {

using test::BundledPlayerFile;
using test::Bytes;
using test::Concat;
using test::ItemArea;
using test::PlayerFileWithItems;
using test::StandInStub;
using test::TempDir;
using test::WriteBytes;
using test::ZipOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;

// Holds the path the player files are written to and the parts they are built from. GoogleTest
// makes a new fixture for each test, so a test may change settings without touching the next one.
class PlayerFileContentTest : public ::testing::Test {
protected:
    // Each call writes over the same path, so a test finishes with one content before it reads the
    // next file.
    PlayerFileContent Read(const std::vector<std::byte>& file) {
        WriteBytes(player, file);
        return ReadPlayerFileContent(player.native());
    }

    // The message the player shows for the file.
    std::string Refusal(const std::vector<std::byte>& file) {
        // Reads each entry after the file itself, so that damage which shows only while an entry
        // is inflated is caught as well. Without a bundle there are no entries, and the null
        // bundle is not touched. Only Failure is caught: another exception fails the test.
        try {
            const PlayerFileContent content = Read(file);
            for (const BundleEntry& entry : content.entries) content.bundle->Read(entry.name);
        } catch (const Failure& error) {
            return error.what();
        }
        return "nothing refused";
    }

    // Must stay ahead of player, whose initialiser uses it: members are initialised in the order
    // they are declared.
    TempDir dir;
    std::filesystem::path player = dir / "Game";
    std::vector<std::byte> movie =
        test::MinimalMovie({0, 16000, 0, 12000}, test::Compression::Zlib);
    std::vector<std::byte> level = test::MinimalMovie({0, 2000, 0, 2000}, test::Compression::None);
    std::vector<std::byte> text = Bytes("score=10&name=Ann");
    // The movie's name, the filesBeside flag, then the engine settings as two lists of names and
    // values. The value with spaces and an ampersand has to come back unchanged.
    PackedSettings settings{
        "main.swf",
        false,
        {{{"level", "2"}, {"name", "Ann & Bo"}}, {{"quality", "low"}, {"frame_rate", "24.5"}}}};
};

TEST_F(PlayerFileContentTest, APlayerFileOfAMovieAloneCarriesNothingElse) {
    // Neither file is refused. Having no items, or even no movie, gives a default content with a
    // null bundle, so a caller has to test bundle before using it.
    for (const auto& file : {test::PlayerFile(movie), test::PlayerFileWithoutMovie()}) {
        const PlayerFileContent content = Read(file);
        EXPECT_EQ(content.bundle, nullptr);
        EXPECT_TRUE(content.entries.empty());
        EXPECT_TRUE(content.movieName.empty());
        EXPECT_FALSE(content.filesBeside);
        EXPECT_EQ(content.settings, PlayerSettings{});
    }
}

TEST_F(PlayerFileContentTest, ABundleServesEachFileByteForByteAndTheMovieFromItsOldPlace) {
    const auto file =
        BundledPlayerFile(movie, settings, {{"levels/level2.swf", level}, {"data.txt", text}});
    // A player that reads only the movie still finds it.
    WriteBytes(player, file);
    ASSERT_TRUE(ExtractEmbeddedMovie(player.native(), (dir / "copy.swf").native()));
    EXPECT_EQ(test::ReadBytes(dir / "copy.swf"), movie);

    const PlayerFileContent content = Read(file);
    ASSERT_NE(content.bundle, nullptr);
    EXPECT_EQ(content.movieName, "main.swf");
    // The entries are expected in name order, although the level was given before the text. The
    // movie is listed with them under the name from the settings, and the sizes are those of the
    // unpacked files.
    EXPECT_THAT(content.entries, ElementsAre(BundleEntry{"data.txt", text.size()},
                                             BundleEntry{"levels/level2.swf", level.size()},
                                             BundleEntry{"main.swf", movie.size()}));
    EXPECT_EQ(content.bundle->Read("data.txt"), text);
    EXPECT_EQ(content.bundle->Read("levels/level2.swf"), level);
    EXPECT_EQ(content.bundle->Read("main.swf"), movie);
    EXPECT_EQ(content.settings, settings.engine);
    EXPECT_FALSE(content.filesBeside);
    EXPECT_THAT(std::string(reinterpret_cast<const char*>(content.bundle->ReadDescription().data()),
                            content.bundle->ReadDescription().size()),
                HasSubstr("url = \"file:///main.swf\""));
}

// As Windows' file systems take names, and so the projector took them.
TEST_F(PlayerFileContentTest, ANameInAnotherCaseReadsTheFileOfThatName) {
    const PlayerFileContent content = Read(
        BundledPlayerFile(movie, settings, {{"Levels/Level2.swf", level}, {"data.txt", text}}));
    EXPECT_EQ(content.bundle->Read("DATA.TXT"), text);
    EXPECT_EQ(content.bundle->Read("levels/LEVEL2.SWF"), level);
    EXPECT_EQ(content.bundle->Read("Main.swf"), movie);
    // Folding case loosens nothing else: a trailing slash, or a name that is only a folder such as
    // LEVELS, still finds no file.
    EXPECT_EQ(content.bundle->Read("DATA.TXT/"), std::nullopt);
    EXPECT_EQ(content.bundle->Read("LEVELS"), std::nullopt);
}

TEST_F(PlayerFileContentTest, APathThatLeadsOutOfTheContentHoldsNothing) {
    const PlayerFileContent content =
        Read(BundledPlayerFile(movie, settings, {{"data.txt", text}}));
    // Paths that a resolver would turn into data.txt, such as "./data.txt" and
    // "levels/../data.txt", have to miss just as a wrong name does. The description is in the zip
    // but outside content/, so it is not served under its name either. A miss is nullopt and not
    // an exception.
    for (const char* path :
         {"../Game", "/data.txt", "./data.txt", "levels/../data.txt", "data.txt/", "",
          "ruffle-bundle.toml", "../ruffle-bundle.toml", "data.txt\\", "missing.txt"}) {
        EXPECT_EQ(content.bundle->Read(path), std::nullopt) << path;
    }
}

TEST_F(PlayerFileContentTest, TheMakersChoiceOfTheFolderBesideIsReadWithOrWithoutABundle) {
    // Settings may stand without a bundle as long as they name no movie. With a name in place of
    // the empty string this file would be refused, as a case in the last test shows.
    const auto alone = Read(PlayerFileWithItems(
        StandInStub(),
        ItemArea({{std::string(SettingsItemKind), EncodePackedSettings({"", true, {}})}}), movie));
    EXPECT_TRUE(alone.filesBeside);
    EXPECT_EQ(alone.bundle, nullptr);

    settings.filesBeside = true;
    EXPECT_TRUE(Read(BundledPlayerFile(movie, settings, {})).filesBeside);
}

TEST_F(PlayerFileContentTest, PassesOverItemsOfKindsItDoesNotKnow) {
    // Items of unknown kinds stand before and after the known ones, and the last is empty, so
    // neither a strange kind nor a length of zero may end the walk over the items.
    const auto zip = ZipOf({{"ruffle-bundle.toml", Bytes("[bundle]")}, {"content/data.txt", text}});
    const PlayerFileContent content = Read(PlayerFileWithItems(
        StandInStub(),
        ItemArea({{"ICON", Bytes("an icon")},
                  {std::string(BundleItemKind), zip},
                  {std::string(SettingsItemKind), EncodePackedSettings(settings)},
                  {"NEXT", {}}}),
        movie));
    EXPECT_EQ(content.bundle->Read("data.txt"), text);
}

TEST_F(PlayerFileContentTest, RefusesADamagedOrHostileBundleWithTheDamagedFileMessage) {
    // Adds the description that a bundle needs, so that a case is refused for the fault it plants
    // and not for a missing ruffle-bundle.toml.
    const auto zipOf = [&](std::vector<std::pair<std::string, std::vector<std::byte>>> files) {
        files.emplace_back("ruffle-bundle.toml", Bytes("[bundle]"));
        return ZipOf(files);
    };
    const auto fileOf = [&](std::vector<std::pair<std::string, std::vector<std::byte>>> items) {
        return PlayerFileWithItems(StandInStub(), ItemArea(items), movie);
    };
    const std::string bundle(BundleItemKind);
    const std::string packed(SettingsItemKind);
    const auto good = EncodePackedSettings(settings);
    // A sound entry is made first and its stated size lowered afterwards. Offset 24 of a central
    // directory header is the low byte of the little-endian unpacked size, so 2832 bytes are
    // stated while the data still inflates to 3000.
    auto inflatesPast = zipOf({{"content/data.txt", std::vector<std::byte>(3000, std::byte{1})}});
    // The size in the central directory, the one the reader trusts: 3000 = 0x0BB8 becomes 0x0B10.
    inflatesPast[test::CentralDirectoryOffset(inflatesPast) + 24] = std::byte{0x10};
    struct Case {
        const char* what;
        std::vector<std::byte> file;
        const char* reason;
    };
    auto cutArea = ItemArea({{packed, good}});
    cutArea[cutArea.size() - 8] = std::byte{0xFF};
    // The first two cases put their trailers together by hand to state false lengths: 1 << 20 is
    // the 1048576 of the message, and the second has an item of 2 bytes that claims 100 inside an
    // area that claims 10. Damaged bundles come with good settings, because a bundle without them
    // is refused for naming no movie.
    const Case cases[] = {
        {"items longer than the file",
         test::PlayerFile(Concat({StandInStub(), ItemAreaTrailer(1 << 20)}), movie),
         "the length of the items before the movie (1048576) does not fit the file"},
        {"an item longer than the items",
         test::PlayerFile(
             Concat({StandInStub(), Bytes("xx"), ItemTrailer("OPTS", 100), ItemAreaTrailer(10)}),
             movie),
         "an item before the movie is longer than the items"},
        {"two bundles", fileOf({{bundle, zipOf({})}, {bundle, zipOf({})}, {packed, good}}),
         "two items of the kind BNDL"},
        {"settings that are no settings", fileOf({{packed, Bytes("\x09garbage")}}),
         "its settings cannot be read"},
        {"a bundle without its movie's name", fileOf({{bundle, zipOf({})}}),
         "its bundle names no movie"},
        {"a movie's name without a bundle", fileOf({{packed, good}}),
         "its settings name a movie in no bundle"},
        {"no zip",
         fileOf({{bundle, Bytes("not a zip, but long enough to be one")}, {packed, good}}),
         "its bundle: it is no zip archive"},
        {"no description", fileOf({{bundle, ZipOf({{"content/a", text}})}, {packed, good}}),
         "its bundle: its bundle has no ruffle-bundle.toml"},
        {"a way out", fileOf({{bundle, zipOf({{"content/../../.bashrc", text}})}, {packed, good}}),
         "its bundle: the entry \"content/../../.bashrc\" is refused"},
        {"names alike but for case",
         fileOf(
             {{bundle, zipOf({{"content/A.txt", text}, {"content/a.txt", text}})}, {packed, good}}),
         "named twice when case is folded"},
        {"the movie a second time",
         fileOf({{bundle, zipOf({{"content/Main.swf", movie}})}, {packed, good}}),
         "named twice when case is folded"},
        {"the movie's name leading out",
         fileOf({{bundle, zipOf({})}, {packed, EncodePackedSettings({"../main.swf", false, {}})}}),
         "its bundle: the entry \"../main.swf\" is refused"},
        {"an entry inflating past its size", fileOf({{bundle, inflatesPast}, {packed, good}}),
         "inflates past its stated size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string refusal = Refusal(c.file);
        // The start of the message names the player file and is the same for each case; the reason
        // tells the cases apart. A file that was accepted gives "nothing refused", which fails
        // both checks.
        EXPECT_THAT(refusal,
                    HasSubstr("the movie appended to " + player.string() + " is damaged: "));
        EXPECT_THAT(refusal, HasSubstr(c.reason));
    }
}

}  // namespace
}  // namespace vorlenta
