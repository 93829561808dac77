// vorlenta-pack with a movie's other files: bundles and content folders packed, shown and
// unpacked as a maker does it, and every bundle that must not be packed refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "movie/stub_marker.hpp"
#include "pack_run.hpp"
#include "support/bundled_player_file.hpp"
#include "support/swf_writer.hpp"
#include "support/test_files.hpp"

namespace vorlenta {
namespace {

using test::Bytes;
using test::Concat;
using test::Outcome;
using test::ReadBytes;
using test::WriteBytes;
using test::ZipOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace std::string_view_literals;

using Files = std::vector<std::pair<std::string, std::vector<std::byte>>>;

// The literal is split after \x7f because a hex escape runs on over every hex digit, and the E of
// ELF would be taken into it.
const std::vector<std::byte> Stub = Concat({Bytes("\x7f"
                                                  "ELF a stand-in for the player stub, "),
                                            StubMarker(), Bytes("\n")});

// Extracting must give this text back byte for byte, comment line included. It mixes settings that
// info lists plainly with some that it marks as ignored by Ruffle, by the Flash control or by
// both.
const std::string Description =
    "# the maker's own words, kept as they are\n"
    "[bundle]\n"
    "name = \"Castle Quest\"\n"
    "url = \"file:///main.swf\"\n"
    "\n"
    "[player]\n"
    "quality = \"low\"\n"
    "frame_rate = 24.5\n"
    "spoof_url = \"https://games.example/castle/main.swf\"\n"
    "letterbox = \"on\"\n"
    "parameters = { level = \"2\", name = \"Ann & Bo\" }\n"
    "volume = 5\n";

// Gives each test a fresh directory with a stub, a second movie, and one bundle in two forms: the
// folder game and the archive game.ruf. Tests run the packer there through Run with relative
// paths, then look at its exit status, its output and the files it left.
class BundlePackTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(dir / "stub", Stub);
        WriteBytes(dir / "other.swf",
                   test::MinimalMovie({0, 4000, 0, 3000}, test::Compression::None));
        // Folder and archive are made from the same description and files, so tests can expect
        // equal results from both.
        MakeBundle("game", Description, content);
        WriteBytes(dir / "game.ruf", ZipOf(Zipped(Description, content)));
    }

    // A bundle folder as a maker lays it out.
    void MakeBundle(const std::string& name, const std::string& description, const Files& files) {
        std::filesystem::create_directories(dir / name / "content");
        // An empty description writes no file. That makes a plain content folder for --content,
        // and a bundle lacking its description for the refusals.
        if (!description.empty()) WriteBytes(dir / name / "ruffle-bundle.toml", Bytes(description));
        for (const auto& [path, bytes] : files) {
            // Paths such as levels/level2.swf need their folder before the file can be written.
            std::filesystem::create_directories((dir / name / "content" / path).parent_path());
            WriteBytes(dir / name / "content" / path, bytes);
        }
    }

    // Names the entries as MakeBundle lays out the folder: the description at the top, everything
    // else under content/. The two must stay in step, or the folder and the archive would no
    // longer be the same bundle.
    static Files Zipped(const std::string& description, const Files& files) {
        Files zipped = {{"ruffle-bundle.toml", Bytes(description)}};
        for (const auto& [path, bytes] : files) zipped.emplace_back("content/" + path, bytes);
        return zipped;
    }

    // Paths in args are taken relative to dir. The second directory is separate, so whatever is
    // put there does not show up in dir.Names(), which the refusal tests compare.
    Outcome Run(const std::vector<std::string>& args) {
        return test::RunPack(dir.path(), scratch.path(), args);
    }

    // Every file under `folder`, by its path there.
    static Files FilesIn(const std::filesystem::path& folder) {
        Files files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                // Forward slashes on every system, so that the paths can be compared with the
                // names in content.
                files.emplace_back(std::filesystem::relative(entry.path(), folder).generic_string(),
                                   ReadBytes(entry.path()));
            }
        }
        // A directory is walked in no particular order, so the list is sorted before anyone
        // compares it.
        std::sort(files.begin(), files.end());
        return files;
    }

    test::TempDir dir;
    test::TempDir scratch;
    // Must be declared before content, as must level: members are initialised in the order of
    // declaration, and content copies both.
    std::vector<std::byte> movie =
        test::MinimalMovie({0, 16000, 0, 12000}, test::Compression::Zlib);
    std::vector<std::byte> level = test::MinimalMovie({0, 2000, 0, 2000}, test::Compression::None);
    // Not in sorted order, while info and FilesIn list by name. main.swf has to stay first,
    // because one test drops it by skipping the first element.
    Files content = {
        {"main.swf", movie},
        {"levels/level2.swf", level},
        {"data.txt", Bytes("score=10&name=Ann")},
        {"data/config.xml", Bytes("<config><speed>3</speed></config>")},
        {"music.mp3", std::vector<std::byte>(5000, std::byte{0x55})},
    };
};

TEST_F(BundlePackTest, ABundleFolderOrArchiveGoesInWholeAndComesBackAsABundleFolder) {
    for (const std::string bundle : {"game", "game.ruf"}) {
        SCOPED_TRACE(bundle);
        // Both passes use the same names, and extract refuses a folder that exists already, so the
        // second pass would fail without this.
        std::filesystem::remove_all(dir / "out");
        std::filesystem::remove_all(dir / "back");
        const Outcome build = Run({"build", "--stub", "stub", "--bundle", bundle, "-o", "out"});
        ASSERT_EQ(build.status, 0) << build.err;
        EXPECT_EQ(build.err, "");

        const Outcome info = Run({"info", "out"});
        EXPECT_EQ(info.status, 0) << info.err;
        // The whole output is compared, so a new, missing or moved line fails here. The client
        // size is 16000 / 20 = 800 by 12000 / 20 + 35 = 635. The 17 and 33 in the sum are the
        // lengths of data.txt and data/config.xml. The description is not counted among the 5
        // files.
        EXPECT_EQ(info.out,
                  "movie_bytes: " + std::to_string(movie.size()) +
                      "\nsignature: CWS\nversion: 10\nstage_twips: 16000x12000\n"
                      "client_size: 800x635\n"
                      "files_beside: no\n"
                      "bundle_movie: main.swf\n"
                      "bundle_files: 5 (" +
                      std::to_string(movie.size() + level.size() + 17 + 33 + 5000) +
                      " bytes)\n"
                      "file: 17 data.txt\n"
                      "file: 33 data/config.xml\n"
                      "file: " +
                      std::to_string(level.size()) +
                      " levels/level2.swf\n"
                      "file: " +
                      std::to_string(movie.size()) +
                      " main.swf\n"
                      "file: 5000 music.mp3\n"
                      "parameter: level=2\n"
                      "parameter: name=Ann & Bo\n"
                      "setting: quality=low\n"
                      "setting: frame_rate=24.5 (the Flash control ignores it)\n"
                      "setting: spoof_url=https://games.example/castle/main.swf (Ruffle and the "
                      "Flash control ignore it)\n"
                      "setting: letterbox=on (the Flash control ignores it)\n"
                      "setting: volume=5 (Ruffle and the Flash control ignore it)\n");

        // The movie is where a player that reads only the movie finds it.
        ASSERT_EQ(Run({"extract", "out", "movie.swf"}).status, 0);
        EXPECT_EQ(ReadBytes(dir / "movie.swf"), movie);

        const Outcome extract = Run({"extract", "--bundle", "back", "out"});
        ASSERT_EQ(extract.status, 0) << extract.err;
        EXPECT_EQ(test::ReadText(dir / "back" / "ruffle-bundle.toml"), Description);
        // FilesIn returns a sorted list, so a copy of content is sorted to match it.
        Files expected = content;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FilesIn(dir / "back" / "content"), expected);
        // The one file more is ruffle-bundle.toml; nothing else may be written beside content.
        EXPECT_EQ(FilesIn(dir / "back").size(), content.size() + 1);
    }
}

TEST_F(BundlePackTest, TheSameBundleGivesTheSamePlayerFile) {
    ASSERT_EQ(Run({"build", "--stub", "stub", "--bundle", "game", "-o", "one"}).status, 0);
    ASSERT_EQ(Run({"build", "--stub", "stub", "--bundle", "game.ruf", "-o", "two"}).status, 0);
    // Equal bytes mean that neither the order in which a folder or an archive lists its files nor
    // the way the archive compressed them reaches the player file.
    EXPECT_EQ(ReadBytes(dir / "one"), ReadBytes(dir / "two"));
}

TEST_F(BundlePackTest, AContentFolderGoesInWithItsMovieInsideOrBesideIt) {
    // Leaves out main.swf, the first element, so this folder holds four files and the movie comes
    // from beside it. The folder named inside holds all five.
    Files files(content.begin() + 1, content.end());
    MakeBundle("files", "", files);
    WriteBytes(dir / "main.swf", movie);
    MakeBundle("inside", "", content);
    // Each row has the movie's path, the content folder and the name the movie should get. A movie
    // inside the folder is named by its path there, and one from outside by its file name.
    for (const auto& [moviePath, contentFolder, movieName] :
         {std::tuple{"main.swf", "files/content", "main.swf"},
          std::tuple{"inside/content/levels/level2.swf", "inside/content", "levels/level2.swf"}}) {
        SCOPED_TRACE(moviePath);
        std::filesystem::remove_all(dir / "back");
        const Outcome build = Run({"build", "--stub", "stub", "--movie", moviePath, "--content",
                                   contentFolder, "-o", "out"});
        ASSERT_EQ(build.status, 0) << build.err;
        const Outcome info = Run({"info", "out"});
        // Five files either way: four and the movie added to them, or five of which the movie is
        // one and must not be counted twice.
        EXPECT_THAT(info.out,
                    HasSubstr("bundle_movie: " + std::string(movieName) + "\nbundle_files: 5"));
        ASSERT_EQ(Run({"extract", "--bundle", "back", "out"}).status, 0);
        EXPECT_EQ(test::ReadText(dir / "back" / "ruffle-bundle.toml"),
                  "[bundle]\nname = '" + std::filesystem::path(movieName).stem().string() +
                      "'\nurl = 'file:///" + movieName + "'\n");
        EXPECT_EQ(FilesIn(dir / "back" / "content").size(), 5u);
        // What came out packs again as a bundle.
        EXPECT_EQ(Run({"build", "--stub", "stub", "--bundle", "back", "-o", "again"}).status, 0);
    }
}

TEST_F(BundlePackTest, TheFolderBesideIsOpenedOnlyWhenTheMakerAsks) {
    WriteBytes(dir / "main.swf", movie);
    ASSERT_EQ(Run({"build", "--stub", "stub", "--movie", "main.swf", "-o", "closed"}).status, 0);
    ASSERT_EQ(
        Run({"build", "--stub", "stub", "--movie", "main.swf", "--files-beside", "-o", "open"})
            .status,
        0);
    ASSERT_EQ(
        Run({"build", "--stub", "stub", "--bundle", "game", "--files-beside", "-o", "both"}).status,
        0);
    // The text must end here, which also shows that a movie packed alone gets no bundle lines,
    // even with the flag set.
    EXPECT_THAT(Run({"info", "closed"}).out, EndsWith("files_beside: no\n"));
    EXPECT_THAT(Run({"info", "open"}).out, EndsWith("files_beside: yes\n"));
    EXPECT_THAT(Run({"info", "both"}).out,
                HasSubstr("files_beside: yes\nbundle_movie: main.swf\n"));

    const Outcome extract = Run({"extract", "--bundle", "back", "open"});
    // A player file without a bundle gives status 1, while refused input and options give 2 in the
    // tests below.
    EXPECT_EQ(extract.status, 1);
    EXPECT_EQ(extract.err, "vorlenta-pack: open carries no bundle\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "back"));
}

TEST_F(BundlePackTest, APlayerFileGivenAsTheStubLeavesItsBundleBehind) {
    ASSERT_EQ(Run({"build", "--stub", "stub", "--bundle", "game", "-o", "bundled"}).status, 0);
    ASSERT_EQ(Run({"build", "--stub", "bundled", "--movie", "other.swf", "-o", "plain"}).status, 0);
    ASSERT_EQ(Run({"build", "--stub", "stub", "--movie", "other.swf", "-o", "expected"}).status, 0);
    // The bundled file is reduced to the stub it was built from, so the result is the same as from
    // the bare stub.
    EXPECT_EQ(ReadBytes(dir / "plain"), ReadBytes(dir / "expected"));
    ASSERT_EQ(Run({"build", "--stub", "bundled", "--bundle", "game", "-o", "again"}).status, 0);
    // Packing the same bundle onto a file that carries it replaces it; a second copy would make
    // the file longer.
    EXPECT_EQ(ReadBytes(dir / "again"), ReadBytes(dir / "bundled"));
}

TEST_F(BundlePackTest, AStubEndingAsItemsEndIsRefusedWhereThePlayerWouldReadItemsFromIt) {
    WriteBytes(dir / "main.swf", movie);
    // The sv suffix is needed for the three zero bytes: a view made from the plain literal would
    // stop after \x04, and the stub would not have the ending under test.
    WriteBytes(dir / "odd-stub", Concat({Stub, Bytes("\x04\0\0\0VLIT"sv)}));
    const Outcome bare = Run({"build", "--stub", "odd-stub", "--movie", "main.swf", "-o", "out"});
    EXPECT_EQ(bare.status, 2);
    EXPECT_THAT(bare.err, HasSubstr("odd-stub ends as the items of a player file end"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    // Items of its own end the stub proper, so nothing of the stub is read as items.
    ASSERT_EQ(
        Run({"build", "--stub", "odd-stub", "--movie", "main.swf", "--files-beside", "-o", "out"})
            .status,
        0);
    EXPECT_THAT(Run({"info", "out"}).out, EndsWith("files_beside: yes\n"));
}

TEST_F(BundlePackTest, ExtractWritesANewFolderOnly) {
    ASSERT_EQ(Run({"build", "--stub", "stub", "--bundle", "game", "-o", "out"}).status, 0);
    std::filesystem::create_directory(dir / "taken");
    WriteBytes(dir / "taken" / "keep", Bytes("mine"));
    const Outcome outcome = Run({"extract", "--bundle", "taken", "out"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, "vorlenta-pack: cannot write taken: it exists already\n");
    // Checks that the refusal came before anything was written into the folder, whose own file is
    // still the only one.
    EXPECT_EQ(FilesIn(dir / "taken").size(), 1u);
}

TEST_F(BundlePackTest, RefusesEveryBundleThatMustNotBePackedWithOneLineAndNoFile) {
    // The helpers below each spoil one thing in a bundle that is otherwise good, so the refusal
    // can be put down to that one thing.
    const auto withDescription = [&](const std::string& description) {
        return ZipOf(Zipped(description, content));
    };
    const auto withUrl = [&](const std::string& url) {
        return withDescription("[bundle]\nname = \"Game\"\nurl = \"" + url + "\"\n");
    };
    // The bundle with more entries, named as the archive names them.
    const auto withEntries = [&](const Files& entries) {
        // Starts from the complete good bundle and appends the bad entries under their raw names,
        // since a name such as /etc/passwd would lose its meaning with content/ put before it.
        Files zipped = Zipped(Description, content);
        zipped.insert(zipped.end(), entries.begin(), entries.end());
        return ZipOf(zipped);
    };
    // music.mp3 deflates: its size in the central directory, the one a reader trusts, made 4999.
    auto inflatesPast = withEntries({});
    // Walks the central directory record by record. The loop has no other end than finding
    // music.mp3, and the bytes are indexed unchecked, so the entry must be there.
    for (std::size_t record = test::CentralDirectoryOffset(inflatesPast);;) {
        // Reads two bytes, the low one first, as ZIP stores its numbers.
        const auto u16 = [&](std::size_t at) {
            return std::to_integer<std::size_t>(inflatesPast[at]) |
                   std::to_integer<std::size_t>(inflatesPast[at + 1]) << 8;
        };
        const std::string name(reinterpret_cast<const char*>(&inflatesPast[record + 46]),
                               u16(record + 28));
        if (name == "content/music.mp3") {
            // Only the low byte has to change: 5000 is stored as 88 13, and 87 13 is 4999.
            inflatesPast[record + 24] = std::byte{0x87};  // 5000 is 0x1388
            break;
        }
        // A record is 46 fixed bytes followed by the name, the extra field and the comment, whose
        // lengths stand at 28, 30 and 32.
        record += 46 + u16(record + 28) + u16(record + 30) + u16(record + 32);
    }
    Files many = Zipped(Description, content);
    // With the five files of content this makes 65541, the number the refusal names; the
    // description is not counted. The files are empty, so the limit on total size plays no part.
    for (std::size_t i = 0; i < 65'536; ++i) {
        many.emplace_back("content/" + std::to_string(i), std::vector<std::byte>{});
    }

    struct Case {
        const char* what;
        std::function<void()> make;  // writes "bad", a folder or a .ruf
        const char* refusal;
    };
    // The archive is copied into the closure, because the case runs later, when the temporary it
    // was given is gone.
    const auto archive = [&](std::vector<std::byte> zip) {
        return [this, zip] { WriteBytes(dir / "bad", zip); };
    };
    const Case cases[] = {
        {"no description", [&] { MakeBundle("bad", "", content); }, "it has no ruffle-bundle.toml"},
        {"no description in the archive", archive(ZipOf({{"content/main.swf", movie}})),
         "it has no ruffle-bundle.toml"},
        {"a folder that holds the bundle's folder",
         [&] {
             std::filesystem::create_directories(dir / "bad");
             // One level too deep: the bundle lies in bad/Game while bad is given. The refusal has
             // to name the inner folder, so that the maker sees which one to give.
             MakeBundle("bad/Game", Description, content);
         },
         "it has no ruffle-bundle.toml, but its folder Game has one: give that folder as the "
         "bundle"},
        {"the bundle's folder zipped, not what it holds",
         archive(ZipOf(
             {{"Game/ruffle-bundle.toml", Bytes(Description)}, {"Game/content/main.swf", movie}})),
         "it has no ruffle-bundle.toml at its top, only Game/ruffle-bundle.toml: zip what the "
         "bundle's folder holds, not the folder"},
        {"malformed TOML", archive(withDescription("[bundle\nname = ")), "is not valid TOML"},
        {"no [bundle]", archive(withDescription("[player]\nquality = \"low\"\n")),
         "no [bundle] table"},
        {"no name", archive(withDescription("[bundle]\nurl = \"file:///main.swf\"\n")),
         "no bundle.name"},
        {"no url", archive(withDescription("[bundle]\nname = \"Game\"\n")), "no bundle.url"},
        {"a url on the web", archive(withUrl("https://example.com/main.swf")),
         "not a file:/// URL of a file in content/"},
        {"a url of another host", archive(withUrl("file://server/main.swf")), "not a file:/// URL"},
        {"a url out of the content", archive(withUrl("file:///../ruffle-bundle.toml")),
         "names no file in content/: it has a \".\" or \"..\" part"},
        {"a url out, encoded", archive(withUrl("file:///%2E%2E/main.swf")), "\"..\" part"},
        {"an absolute url", archive(withUrl("file:////etc/passwd")), "absolute path"},
        {"a broken escape", archive(withUrl("file:///main%2.swf")), "broken %-escape"},
        {"a url with a query", archive(withUrl("file:///main.swf?level=2")), "a query"},
        {"a url of a missing file", archive(withUrl("file:///missing.swf")),
         "names content/missing.swf, which the bundle does not hold"},
        {"a url of a file that is no movie", archive(withUrl("file:///data.txt")),
         "data.txt is not an SWF movie"},
        {"a setting that is a list", archive(withDescription(Description + "[player.volume]\n")),
         "player.volume"},
        {"an absolute entry", archive(withEntries({{"/etc/passwd", Bytes("x")}})), "absolute path"},
        {"an entry out", archive(withEntries({{"content/../../x", Bytes("x")}})), "\"..\" part"},
        {"an entry on a drive", archive(withEntries({{"content/C:x", Bytes("x")}})), "colon"},
        {"names alike but for case", archive(withEntries({{"content/DATA.txt", Bytes("x")}})),
         "named twice when case is folded"},
        {"a file that is a folder too", archive(withEntries({{"content/data.txt/x", Bytes("x")}})),
         "is a file, and a folder of"},
        {"names alike in a folder",
         [&] {
             MakeBundle("bad", Description, content);
             // Needs a file system that tells case apart; elsewhere this would overwrite data.txt,
             // and there would be no clash to find.
             WriteBytes(dir / "bad" / "content" / "Data.TXT", Bytes("x"));
         },
         "named twice when case is folded"},
        {"a link in the folder",
         [&] {
             MakeBundle("bad", Description, content);
             // The link leads out of the bundle, and the refusal names the entry by its path in
             // content, not by its target.
             std::filesystem::create_symlink("/etc/passwd", dir / "bad" / "content" / "passwd");
         },
         "the entry passwd is a link"},
        {"an entry inflating past its size", archive(inflatesPast),
         "inflates past its stated size of 4999 bytes"},
        {"more than 65536 files", archive(ZipOf(many)), "holds 65541 files, more than the 65536"},
        {"an encrypted entry",
         [&] {
             auto zip = withEntries({});
             // Sets bit 0 of the flags in the first directory record and leaves the other bits as
             // they are. One encrypted entry is enough to refuse the whole bundle.
             zip[test::CentralDirectoryOffset(zip) + 8] |= std::byte{1};
             WriteBytes(dir / "bad", zip);
         },
         "is encrypted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left a folder or a file under this name; remove_all clears
        // either.
        std::filesystem::remove_all(dir / "bad");
        c.make();
        // Taken after the bad bundle is written, so it is part of the list. An equal list after
        // the run means that no player file and no leftover of a half-finished one stays behind.
        const auto before = dir.Names();
        const Outcome outcome = Run({"build", "--stub", "stub", "--bundle", "bad", "-o", "out"});
        EXPECT_EQ(outcome.status, 2);
        EXPECT_THAT(outcome.err, StartsWith("vorlenta-pack: bad"));
        EXPECT_THAT(outcome.err, HasSubstr(c.refusal));
        // One newline means one line: the reason must not be spread over several, nor be followed
        // by a second message.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_EQ(dir.Names(), before);
    }
}

TEST_F(BundlePackTest, RefusesOptionsThatDoNotGoTogether) {
    WriteBytes(dir / "main.swf", movie);
    // MAIN.swf differs from the movie main.swf only in case. The last case below needs it, to show
    // that a movie from outside may not clash with a file in the content folder.
    MakeBundle("files", "", {{"data.txt", Bytes("x")}, {"MAIN.swf", movie}});
    const struct {
        std::vector<std::string> args;
        const char* refusal;
    } cases[] = {
        {{"--bundle", "game", "--movie", "main.swf"}, "give neither --movie nor --content with it"},
        {{"--bundle", "game", "--content", "files"}, "give neither --movie nor --content with it"},
        {{"--content", "files/content"}, "--content needs --movie"},
        {{"--files-beside"}, "--movie is missing"},
        {{"--movie", "main.swf", "--files-beside=yes"}, "--files-beside takes no value"},
        {{"--movie", "main.swf", "--files-beside", "--files-beside"},
         "--files-beside is given twice"},
        {{"--movie", "main.swf", "--content", "main.swf"}, "main.swf: it is not a folder"},
        {{"--movie", "main.swf", "--content", "files/content"},
         "files/content is refused: the entry MAIN.swf has the name of the movie main.swf"},
    };
    for (const auto& c : cases) {
        // The stub and the output are given correctly in each run, so a refusal can come only from
        // the options appended here.
        std::vector<std::string> args = {"build", "--stub", "stub", "-o", "out"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 2) << c.refusal;
        EXPECT_THAT(outcome.err, HasSubstr(c.refusal));
        EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    }
}

}  // namespace
}  // namespace vorlenta
