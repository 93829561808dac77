// vorlenta-pack run as a user runs it: through its arguments, exit status, output and files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "movie/certificate_table.hpp"
#include "movie/movie_trailer.hpp"
#include "movie/stub_marker.hpp"
#include "pack_run.hpp"
#include "support/pe_fixture.hpp"
#include "support/player_file.hpp"
#include "support/swf_writer.hpp"
#include "support/test_files.hpp"

namespace vorlenta {
namespace {

using test::Bytes;
using test::Compression;
using test::Concat;
using test::Outcome;
using test::PlayerFile;
using test::ReadBytes;
using test::ReadText;
using test::WriteBytes;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using namespace std::string_view_literals;

// A stand-in for the player stub: what makes it one is the marker it carries.
const std::vector<std::byte> Stub = Concat({Bytes("\x7f"
                                                  "ELF a stand-in for the player stub, "),
                                            StubMarker(), Bytes("\n")});

// Gives each test two folders of its own: `dir`, where the tool runs among its input files, and
// `scratch`, which takes the captured output and the folder trees some tests set up. Keeping them
// apart lets a test compare the names in `dir` with an earlier list and so notice a partial or
// stray file.
class PackToolTest : public ::testing::Test {
protected:
    // The listing at the end has to stay last: a file written after it would count as a stray one
    // in the tests that compare with `inputs`.
    void SetUp() override {
        WriteBytes(dir / "stub", Stub);
        WriteBytes(dir / "movie.swf", movie);
        WriteBytes(dir / "movie.zws", test::MinimalMovie({0, 16010, 0, 12030}, Compression::Lzma));
        // The numbers are xMin, xMax, yMin and yMax. Both minimums exceed their maximums, so the
        // stage comes out as 0 - 1000 = -1000 by 100 - 600 = -500 twips.
        WriteBytes(dir / "inverted.swf",
                   test::MinimalMovie({1000, 0, 600, 100}, Compression::None));
        WriteBytes(dir / "player", PlayerFile(Stub, movie));
        WriteBytes(dir / "notes.txt", Bytes("These are not a movie.\n"));
        auto badLength = PlayerFile(Stub, movie);
        // This byte stands just before the last four of the file, in the trailer behind the movie.
        // With it changed, the commands must report damage instead of saying that the file carries
        // no movie.
        badLength[badLength.size() - 5] = std::byte{0x7F};
        WriteBytes(dir / "bad-length", badLength);
        auto brokenMovie = movie;
        // Byte 8 is where the zlib data of a CWS movie begins, after 8 uncompressed bytes. The low
        // four bits of a zlib stream's first byte name its method, and 0x12 puts a 2 where zlib
        // expects 8, so the stream is refused.
        brokenMovie[8] = std::byte{0x12};
        WriteBytes(dir / "broken.swf", brokenMovie);
        WriteBytes(dir / "broken-player", PlayerFile(Stub, brokenMovie));
        // The player shows these as an empty stage, or not at all: no player file is made of them.
        WriteBytes(dir / "short.swf", Bytes("FWS"));
        // Seven bytes, one fewer than the fixed part of the header. The sv suffix matters here and
        // in the next line: a plain literal turned into a string_view would end at its first zero
        // byte.
        WriteBytes(dir / "no-length.swf", Bytes("CWS\x0a\x20\0\0"sv));
        // The 8 fixed bytes are whole, but the stage rectangle is not. The first five bits of 0x78
        // give 15 bits to each of its four numbers, which makes 5 + 4 * 15 = 65 bits or 9 bytes,
        // and 3 are present.
        WriteBytes(dir / "no-stage.swf", Bytes("FWS\x0a\x20\0\0\0\x78\0\x05"sv));
        WriteBytes(dir / "passwd", Bytes("root:x:0:0:root:/root:/bin/bash\n"));
        // The literal is split after \x7f because a hex escape takes in as many hex digits as
        // follow, and the E of ELF is one.
        WriteBytes(dir / "program", Bytes("\x7f"
                                          "ELF a program, but no player stub\n"));
        // Half of the marker at the end of the first megabyte the search reads, half after it.
        const std::vector<std::byte> marker = StubMarker();
        // Building from this stub works only if the search joins what it reads: looking at each
        // megabyte by itself, it would find two halves and no marker.
        auto straddling = std::vector<std::byte>((1 << 20) - marker.size() / 2, std::byte{0});
        straddling.insert(straddling.end(), marker.begin(), marker.end());
        WriteBytes(dir / "straddling-stub", straddling);
        // A player file whose movie alone holds the marker: the stub before it does not.
        WriteBytes(dir / "marker-in-movie", PlayerFile(Bytes("\x7f"
                                                             "ELF no stub"),
                                                       Concat({movie, StubMarker()})));
        inputs = dir.Names();
    }

    // Runs in `dir`, so tests can pass bare file names and expect the same names in messages. The
    // next run overwrites the captured files, but an Outcome holds its own copy of the text and
    // stays valid.
    test::Outcome Run(const std::vector<std::string>& args,
                      const std::filesystem::path& tool = VORLENTA_PACK,
                      std::optional<uid_t> user = std::nullopt) {
        return test::RunPack(dir.path(), scratch.path(), args, tool, user);
    }

    test::TempDir dir;
    test::TempDir scratch;
    std::vector<std::byte> movie = test::MinimalMovie({0, 16000, 0, 12000}, Compression::Zlib);
    std::vector<std::string> inputs;
};

// Runs the rows of one table in the same folder and checks status, stdout, stderr and the names
// left in the folder. The files a row creates are then removed, so that the next row starts from
// the same inputs.
TEST_F(PackToolTest, AnswersEachUseWithItsStatusOutputAndOneLineOfError) {
    const auto movieBytes = std::to_string(movie.size());
    struct Case {
        std::vector<std::string> args;
        // 0 for success and 2 for failures, with 1 kept for `extract` on a readable file that
        // carries no movie.
        int status;
        std::string out;       // exactly; "*" takes any
        std::string errorHas;  // the one stderr line must hold it; empty: no stderr at all
        std::vector<std::string> created;
    };
    // client_size is the stage in pixels, 20 twips each, with 35 added to the height: 12000 / 20 +
    // 35 = 635. For movie.zws the halves go to the even neighbour, 800.5 to 800 and 601.5 to 602,
    // and 602 + 35 = 637. Negative sides count as 0, hence 0x35 for inverted.swf. A player file
    // may itself serve as the stub, but marker-in-movie may not: its marker lies in the carried
    // movie.
    const Case cases[] = {
        {{"--help"}, 0, "*", "", {}},
        {{"--version"}, 0, "vorlenta-pack 0.1.0\n", "", {}},
        {{"info", "player"},
         0,
         "movie_bytes: " + movieBytes +
             "\nsignature: CWS\nversion: 10\nstage_twips: 16000x12000\nclient_size: 800x635\n"
             "files_beside: no\n",
         "",
         {}},
        {{"info", "movie.swf"},
         0,
         "signature: CWS\nversion: 10\nstage_twips: 16000x12000\nclient_size: 800x635\n",
         "",
         {}},
        {{"info", "movie.zws"},
         0,
         "signature: ZWS\nversion: 10\nstage_twips: 16010x12030\nclient_size: 800x637\n",
         "",
         {}},
        {{"info", "inverted.swf"},
         0,
         "signature: FWS\nversion: 10\nstage_twips: -1000x-500\nclient_size: 0x35\n",
         "",
         {}},
        {{"info", "notes.txt"},
         0,
         "signature: none\nversion: 0\nstage_twips: 0x0\nclient_size: 0x35\n",
         "",
         {}},
        {{"info", "stub"},
         0,
         "signature: none\nversion: 0\nstage_twips: 0x0\nclient_size: 0x35\n",
         "",
         {}},
        {{"info", "bad-length"}, 2, "", "the movie appended to bad-length is damaged: ", {}},
        {{"info", "broken.swf"},
         2,
         "",
         "the movie's header is damaged: the zlib data of broken.swf",
         {}},
        {{"info", "broken-player"},
         2,
         "",
         "the movie's header is damaged: the zlib data of the movie appended to broken-player",
         {}},
        {{"info", "missing"}, 2, "", "cannot open missing: No such file or directory", {}},
        {{"info", "."}, 2, "", "cannot read .: ", {}},
        {{"info"}, 2, "", "info takes 1 file", {}},
        {{"extract", "player", "out.swf"}, 0, "", "", {"out.swf"}},
        {{"extract", "stub", "out.swf"}, 1, "", "stub carries no movie", {}},
        {{"extract", "movie.swf", "out.swf"}, 1, "", "movie.swf carries no movie", {}},
        {{"extract", "bad-length", "out.swf"},
         2,
         "",
         "the movie appended to bad-length is damaged",
         {}},
        {{"extract", "player", "no/such/folder.swf"},
         2,
         "",
         "cannot write no/such/folder.swf: ",
         {}},
        {{"build", "--stub", "stub", "--movie", "movie.swf", "--output", "out"},
         0,
         "",
         "",
         {"out"}},
        {{"build", "--output=out", "--movie=movie.zws", "--stub=player"}, 0, "", "", {"out"}},
        {{"build", "--stub", "stub", "--movie", "notes.txt", "--output", "out"},
         2,
         "",
         "notes.txt is not an SWF movie",
         {}},
        {{"build", "--stub", "stub", "--movie", "stub", "--output", "out"},
         2,
         "",
         "stub is not an SWF movie",
         {}},
        {{"build", "--stub", "stub", "--movie", "short.swf", "--output", "out"},
         2,
         "",
         "the movie's header is damaged: short.swf ends inside its first 8 bytes",
         {}},
        {{"build", "--stub", "stub", "--movie", "no-length.swf", "--output", "out"},
         2,
         "",
         "the movie's header is damaged: no-length.swf ends inside its first 8 bytes",
         {}},
        {{"build", "--stub", "stub", "--movie", "no-stage.swf", "--output", "out"},
         2,
         "",
         "the movie's header is damaged: no-stage.swf ends before the stage size",
         {}},
        {{"build", "--stub", "passwd", "--movie", "movie.swf", "--output", "out"},
         2,
         "",
         "passwd is not a Vorlenta player stub",
         {}},
        {{"build", "--stub", "program", "--movie", "movie.swf", "--output", "out"},
         2,
         "",
         "program is not a Vorlenta player stub",
         {}},
        {{"build", "--stub", VORLENTA_PACK, "--movie", "movie.swf", "--output", "out"},
         2,
         "",
         "vorlenta-pack is not a Vorlenta player stub",
         {}},
        {{"build", "--stub", "marker-in-movie", "--movie", "movie.swf", "--output", "out"},
         2,
         "",
         "marker-in-movie is not a Vorlenta player stub",
         {}},
        {{"build", "--stub", "straddling-stub", "--movie", "movie.swf", "--output", "out"},
         0,
         "",
         "",
         {"out"}},
        {{"build", "--stub", "missing", "--movie", "movie.swf", "--output", "out"},
         2,
         "",
         "cannot open missing: ",
         {}},
        {{"build", "--stub", "bad-length", "--movie", "movie.swf", "--output", "out"},
         2,
         "",
         "the movie appended to bad-length is damaged",
         {}},
        {{"build", "--stub", "stub", "--movie", "movie.swf"}, 2, "", "--output is missing", {}},
        {{"build", "--stub", "stub", "--stub", "stub"}, 2, "", "--stub is given twice", {}},
        {{"build", "--stub", "stub", "--movie", "movie.swf", "--output"},
         2,
         "",
         "--output needs a value",
         {}},
        {{"build", "--stub", "stub", "--colour", "red"}, 2, "", "unknown argument --colour", {}},
        {{}, 2, "", "no command given", {}},
        {{"play", "player"}, 2, "", "unknown command play", {}},
    };
    for (const Case& c : cases) {
        std::string shown = "vorlenta-pack";
        for (const auto& arg : c.args) shown += " " + arg;
        SCOPED_TRACE(shown);
        const Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.status, c.status);
        if (c.out != "*") {
            EXPECT_EQ(outcome.out, c.out);
        }
        if (c.errorHas.empty()) {
            EXPECT_EQ(outcome.err, "");
        } else {
            EXPECT_THAT(outcome.err, StartsWith("vorlenta-pack: "));
            EXPECT_THAT(outcome.err, HasSubstr(c.errorHas));
            EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        }
        // Comparing the complete list of names catches a leftover whatever it is called, also on
        // the rows that fail, where `created` is empty and the folder must look as it did before.
        auto expected = inputs;
        expected.insert(expected.end(), c.created.begin(), c.created.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(dir.Names(), expected) << "no partial or stray files";
        for (const auto& name : c.created) std::filesystem::remove(dir / name);
    }
}

// Compares the built file with the bytes PlayerFile puts together before extracting from it,
// because a mistake shared by build and extract would survive the round trip alone.
TEST_F(PackToolTest, BuildsAnExecutablePlayerFileThatExtractsToTheSameMovie) {
    ASSERT_EQ(
        Run({"build", "--stub", "stub", "--movie", "movie.swf", "--output", "Holiday"}).status, 0);
    EXPECT_EQ(ReadBytes(dir / "Holiday"), PlayerFile(Stub, movie));
    using std::filesystem::perms;
    // The umask can take the execute bit from the group and others, so the owner's bit is the one
    // to look at.
    EXPECT_NE(std::filesystem::status(dir / "Holiday").permissions() & perms::owner_exec,
              perms::none);

    ASSERT_EQ(Run({"extract", "Holiday", "Nabrix_Holiday.swf"}).status, 0);
    EXPECT_EQ(ReadBytes(dir / "Nabrix_Holiday.swf"), movie);
}

TEST_F(PackToolTest, PrintsTheNoticesEveryPlayerFileCarries) {
    const Outcome outcome = Run({"licenses"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, ReadText(VORLENTA_NOTICES));
    // ReadText gives an empty string for a file it cannot open, so the comparison above would also
    // hold with both sides empty. These two names make sure there is text.
    EXPECT_THAT(outcome.out, HasSubstr("MIT License"));
    EXPECT_THAT(outcome.out, HasSubstr("Apache License"));
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(Run({"licenses", "extra"}).status, 2);
}

TEST_F(PackToolTest, TakesGnuStyleOptionsAndEachCommandsHelp) {
    ASSERT_EQ(Run({"build", "--stub", "stub", "--movie", "movie.swf", "-o", "short"}).status, 0);
    EXPECT_EQ(ReadBytes(dir / "short"), PlayerFile(Stub, movie));
    // A file name that starts with a dash has to come after `--`, which ends the options. Further
    // down, the same name without `--` is taken for an option and refused.
    std::filesystem::copy_file(dir / "player", dir / "-dashed");
    ASSERT_EQ(Run({"extract", "--", "-dashed", "-out.swf"}).status, 0);
    EXPECT_EQ(ReadBytes(dir / "-out.swf"), movie);

    const Outcome help = Run({"build", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, StartsWith("Usage:\n  vorlenta-pack build "));
    EXPECT_THAT(help.out, Not(HasSubstr("vorlenta-pack info")));
    EXPECT_THAT(Run({"extract", "-h"}).out, StartsWith("Usage:\n  vorlenta-pack extract "));

    EXPECT_THAT(Run({"extract", "-dashed", "x.swf"}).err, HasSubstr("unknown argument -dashed"));
    EXPECT_THAT(
        Run({"build", "--target", "linux", "--stub", "stub", "--movie", "movie.swf", "-o", "x"})
            .err,
        HasSubstr("give either --target or --stub"));
    EXPECT_THAT(Run({"build", "--target", "amiga", "--movie", "movie.swf", "-o", "x"}).err,
                HasSubstr("unknown target amiga (linux, windows, windows-x64, all)"));
}

// Builds once with a copy of the tool in a made-up prefix and once with the tool where it was
// built. No argument names a stub folder, so the tool has to find it by itself.
TEST_F(PackToolTest, FindsTheStubOfATargetInTheInstalledTreeThenTheBuildTree) {
    // An installed tree: PREFIX/bin/vorlenta-pack and PREFIX/share/vorlenta/stubs/TARGET/.
    const auto prefix = scratch / "prefix";
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::create_directories(prefix / "share/vorlenta/stubs/linux");
    std::filesystem::copy_file(VORLENTA_PACK, prefix / "bin/vorlenta-pack");
    std::filesystem::copy_file(VORLENTA_PLAYER,
                               prefix / "share/vorlenta/stubs/linux/vorlenta-player");
    ASSERT_EQ(Run({"build", "--target", "linux", "--movie", "movie.swf", "-o", "Holiday"},
                  prefix / "bin/vorlenta-pack")
                  .status,
              0);
    EXPECT_EQ(ReadBytes(dir / "Holiday"), PlayerFile(ReadBytes(VORLENTA_PLAYER), movie));

    // The build tree: the Linux stub beside the tool.
    ASSERT_EQ(Run({"build", "--target", "linux", "--movie", "movie.swf", "-o", "Built"}).status, 0);
    // Both trees hold the same player program, so the two files must agree byte for byte whichever
    // tree the stub came from.
    EXPECT_EQ(ReadBytes(dir / "Built"), ReadBytes(dir / "Holiday"));

    // Neither: the error names where it looked.
    std::filesystem::remove(prefix / "share/vorlenta/stubs/linux/vorlenta-player");
    const Outcome missing =
        Run({"build", "--target", "windows-x64", "--movie", "movie.swf", "-o", "Nothing"},
            prefix / "bin/vorlenta-pack");
    EXPECT_EQ(missing.status, 2);
    EXPECT_THAT(missing.err, HasSubstr("no stub for the target windows-x64"));
    EXPECT_THAT(missing.err, HasSubstr("share/vorlenta/stubs/windows-x64/vorlenta-player.exe"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Nothing"));
}

// Stub and output are the same file here, so build must have taken what it needs from the old file
// before the new one takes its name. A new movie put behind the old one would make the result
// differ from PlayerFile(Stub, other).
TEST_F(PackToolTest, ReplacesTheMovieAStubAlreadyCarriesInsteadOfStackingIt) {
    const auto other = test::MinimalMovie({0, 2000, 0, 2000}, Compression::None);
    WriteBytes(dir / "other.swf", other);
    ASSERT_EQ(
        Run({"build", "--stub", "player", "--movie", "other.swf", "--output", "player"}).status, 0);
    EXPECT_EQ(ReadBytes(dir / "player"), PlayerFile(Stub, other));
}

// A Windows stub or player file signed before it reaches build: appending would break the
// signature, so build drops it, whichever way the signed file was made.
TEST_F(PackToolTest, ASignedStubOrPlayerFileGivesAPlayerFileWithoutTheSignature) {
    // PE32 and PE32+ put the data directories at different offsets, so the security entry that
    // build has to clear lies elsewhere in each.
    for (const auto kind : {test::PeKind::Pe32, test::PeKind::Pe32Plus}) {
        // The body carries the marker, without which build refuses a stub. The size is then
        // rounded up to a multiple of 8: 1021 would become 1024, and 1024 would stay.
        auto stub = test::PeFile(kind, Concat({Bytes("a Windows stub "), StubMarker()}));
        // A real image is a whole number of 512-byte file-alignment units, so a signing tool
        // pads nothing before the table. Zero bytes it pads a stub with would stay: they cannot
        // be told from the stub's own.
        stub.resize((stub.size() + 7) / 8 * 8);
        const auto other = test::MinimalMovie({0, 2000, 0, 2000}, Compression::None);
        WriteBytes(dir / "other.swf", other);
        const auto signedStub = test::Signed(kind, stub);
        // The signature stands in a different place each time: at the end of a bare stub, behind
        // the carried movie, and between the stub and the movie. The three inputs must still lead
        // to one and the same output.
        const struct Case {
            const char* what;
            std::vector<std::byte> stub;
        } cases[] = {
            {"a signed stub", signedStub},
            {"a player file signed after packing", test::Signed(kind, PlayerFile(stub, movie))},
            {"a signed stub packed", PlayerFile(signedStub, movie)},
        };
        for (const Case& each : cases) {
            SCOPED_TRACE(std::string(kind == test::PeKind::Pe32 ? "PE32, " : "PE32+, ") +
                         each.what);
            WriteBytes(dir / "signed.exe", each.stub);
            ASSERT_EQ(
                Run({"build", "--stub", "signed.exe", "--movie", "other.swf", "-o", "out.exe"})
                    .status,
                0);
            // The unsigned stub's own bytes: no table, no entry naming one, no stale CheckSum.
            EXPECT_EQ(ReadBytes(dir / "out.exe"), PlayerFile(stub, other));
            EXPECT_EQ(FindCertificateTable(ReadBytes(dir / "out.exe")), std::nullopt);
        }
        std::filesystem::remove(dir / "signed.exe");
        std::filesystem::remove(dir / "out.exe");
        std::filesystem::remove(dir / "other.swf");
    }
}

TEST_F(PackToolTest, InfoAndExtractFindTheMovieOfAPlayerFileSignedAfterPacking) {
    for (const auto kind : {test::PeKind::Pe32, test::PeKind::Pe32Plus}) {
        // Stub bodies of each length: the signing tool's padding before the table varies.
        for (std::size_t extra = 0; extra < 8; ++extra) {
            SCOPED_TRACE(extra);
            const auto stub = test::PeFile(
                kind, Concat({StubMarker(), std::vector<std::byte>(extra, std::byte{'x'})}));
            // Signing comes last here, so the movie's trailer no longer ends the file: the table
            // follows it, after padding where the length calls for it. info and extract must step
            // back over both to find the trailer.
            WriteBytes(dir / "signed.exe", test::Signed(kind, PlayerFile(stub, movie)));
            const Outcome info = Run({"info", "signed.exe"});
            EXPECT_EQ(info.status, 0);
            EXPECT_THAT(info.out, StartsWith("movie_bytes: " + std::to_string(movie.size()) +
                                             "\nsignature: CWS\n"));
            ASSERT_EQ(Run({"extract", "signed.exe", "out.swf"}).status, 0);
            EXPECT_EQ(ReadBytes(dir / "out.swf"), movie);
            // The movie is the same in each round, so an out.swf left here could let an extract
            // that wrote nothing pass the next comparison.
            std::filesystem::remove(dir / "out.swf");
        }
        std::filesystem::remove(dir / "signed.exe");
    }
}

// build has to refuse notes.txt before it touches the output: opening `out` for writing first
// would already have emptied it.
TEST_F(PackToolTest, AFailedBuildLeavesAnEarlierOutputAsItWas) {
    WriteBytes(dir / "out", Bytes("an earlier player file"));
    EXPECT_EQ(Run({"build", "--stub", "stub", "--movie", "notes.txt", "--output", "out"}).status,
              2);
    EXPECT_EQ(ReadBytes(dir / "out"), Bytes("an earlier player file"));
}

TEST_F(PackToolTest, NeverPutsAFileInPlaceOfAPipeADeviceOrAFolder) {
    // A pipe stands for /dev/null or /dev/stdout, which as root would be replaced for everyone.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("pipe", dir / "stdout");
    std::filesystem::create_directory(dir / "folder");
    std::filesystem::create_directory_symlink("folder", dir / "folder-link");
    const std::vector<std::string> namesBefore = dir.Names();
    const std::pair<std::string, std::string> targets[] = {
        {"pipe", "it is not a regular file"},
        {"stdout", "it is a link to something other than a regular file"},
        {"folder", "it is a folder"},
        {"folder-link", "it is a link to a folder"},
    };
    for (const auto& [target, reason] : targets) {
        for (const auto& args : std::vector<std::vector<std::string>>{
                 {"extract", "player", target},
                 {"build", "--stub", "stub", "--movie", "movie.swf", "--output", target}}) {
            SCOPED_TRACE(args[0] + " to " + target);
            // Opening a pipe for writing waits until someone reads from it, and nobody does here.
            // A tool that simply opened the target would run into RunPack's deadline and miss
            // status 2.
            const Outcome outcome = Run(args);
            EXPECT_EQ(outcome.status, 2);
            EXPECT_EQ(outcome.err, "vorlenta-pack: cannot write " + target + ": " + reason + "\n");
        }
    }
    EXPECT_EQ(dir.Names(), namesBefore);
    // A regular file put in place under the same name would leave the list of names unchanged, so
    // the kinds are checked too. symlink_status looks at the link itself, where status would
    // follow it.
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(dir / "pipe")));
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(dir / "stdout")));
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(dir / "folder-link")));
}

// The link's name gets the new file and the link is gone, as when a finished file is renamed over
// it. Writing through the link instead would change earlier.swf or create `gone`, which the last
// two checks would notice.
TEST_F(PackToolTest, ReplacesALinkAtTheOutputAndLeavesTheFileItPointsTo) {
    WriteBytes(dir / "earlier.swf", Bytes("an earlier movie"));
    std::filesystem::create_symlink("earlier.swf", dir / "movie-link");
    std::filesystem::create_symlink("gone", dir / "dangling");
    for (const std::string link : {"movie-link", "dangling"}) {
        SCOPED_TRACE(link);
        ASSERT_EQ(Run({"extract", "player", link}).status, 0);
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir / link)));
        EXPECT_EQ(ReadBytes(dir / link), movie);
    }
    EXPECT_EQ(ReadBytes(dir / "earlier.swf"), Bytes("an earlier movie"));
    EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
}

// Two users of the machine besides the test's own: one who packs into a shared folder, and one
// who planted a link there first, leading to the packing user's own file.
constexpr uid_t PackingUser = 65533;
// The two ids must differ from each other and from root, or the sticky folder's rule would not
// come into play. No account has to exist for them, since chown and setpriv take plain numbers.
constexpr uid_t PlantingUser = 65534;

// Runs both commands as root and as the packing user against a link that leads to that user's
// notes. In the four runs the notes must stay as they were, whether the link is replaced or the
// run fails.
TEST_F(PackToolTest, ALinkAnotherUserPlantedInASharedFolderLeadsNothingElsewhere) {
    if (::geteuid() != 0) {
        std::cout << "SKIPPED: acting as two other users needs root\n";
        GTEST_SKIP();
    }
    // Whatever the umask and wherever the build tree, the packing user can reach the tool and
    // read its inputs.
    using std::filesystem::perms;
    const perms open = perms::owner_all | perms::group_read | perms::group_exec |
                       perms::others_read | perms::others_exec;
    for (const auto& folder : {scratch.path(), dir.path()}) {
        std::filesystem::permissions(folder, open);
    }
    for (const char* input : {"stub", "movie.swf", "player"}) {
        std::filesystem::permissions(dir / input, perms::owner_read | perms::owner_write |
                                                      perms::group_read | perms::others_read);
    }
    const auto tool = scratch / "vorlenta-pack";
    std::filesystem::copy_file(VORLENTA_PACK, tool);
    std::filesystem::permissions(tool, open);
    const auto home = scratch / "home";
    std::filesystem::create_directory(home);
    // The packing user has to own the folder and the notes in it. With root as the owner, file
    // permissions would stop a write through the link, and the check on the notes would prove
    // little.
    ASSERT_EQ(::chown(home.c_str(), PackingUser, PackingUser), 0);
    const auto notes = home / "notes.txt";
    WriteBytes(notes, Bytes("my notes\n"));
    ASSERT_EQ(::chown(notes.c_str(), PackingUser, PackingUser), 0);
    // A folder every user may write and, being sticky, may only remove or replace their own in.
    const auto shared = scratch / "shared";
    std::filesystem::create_directory(shared);
    // permissions() sets the mode as given, whereas create_directory lets the umask take bits
    // away, so the folder is opened to everyone in a step of its own.
    std::filesystem::permissions(shared, perms::all | perms::sticky_bit);

    const struct Case {
        const char* who;
        std::optional<uid_t> user;
        int status;  // root may replace another's link in a sticky folder; nobody else may
    } cases[] = {{"root", std::nullopt, 0}, {"another user", PackingUser, 2}};
    for (const Case& c : cases) {
        for (const bool building : {true, false}) {
            SCOPED_TRACE(std::string(building ? "build" : "extract") + " as " + c.who);
            const auto output = shared / "Game.exe";
            // Clears what the round before left, be it a file or a link; finding nothing in the
            // first round is no error. Of a link it removes the link itself, not the notes.
            std::filesystem::remove(output);
            std::filesystem::create_symlink(notes, output);
            // lchown changes the owner of the link itself. chown would follow the link and give
            // the notes to the planting user.
            ASSERT_EQ(::lchown(output.c_str(), PlantingUser, PlantingUser), 0);
            const std::vector<std::string> args =
                building
                    ? std::vector<std::string>{"build",     "--stub", "stub",         "--movie",
                                               "movie.swf", "-o",     output.string()}
                    : std::vector<std::string>{"extract", "player", output.string()};
            const Outcome outcome = Run(args, tool, c.user);
            EXPECT_EQ(outcome.status, c.status) << outcome.err;
            EXPECT_EQ(ReadText(notes), "my notes\n");
            if (c.status == 0) {
                EXPECT_TRUE(
                    std::filesystem::is_regular_file(std::filesystem::symlink_status(output)));
                EXPECT_EQ(ReadBytes(output), building ? PlayerFile(Stub, movie) : movie);
            } else {
                // The kernel refuses to replace another user's entry in a sticky folder. The tool
                // has to pass that reason on and leave the link in place.
                EXPECT_EQ(outcome.err, "vorlenta-pack: cannot write " + output.string() +
                                           ": Operation not permitted\n");
                EXPECT_EQ(std::filesystem::read_symlink(output), notes);
            }
            EXPECT_EQ(test::NamesIn(shared), std::vector<std::string>{"Game.exe"});
        }
    }
}

// Opening a pipe for reading waits for a writer, and none comes. The tool has to look at the kind
// of file first, or RunPack's deadline would kill it and the status would not be 2.
TEST_F(PackToolTest, RefusesAPipeAsAnyInputRatherThanWaitingForAWriter) {
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const std::vector<std::string> namesBefore = dir.Names();
    const std::vector<std::string> uses[] = {
        {"info", "pipe"},
        {"extract", "pipe", "out.swf"},
        {"build", "--stub", "pipe", "--movie", "movie.swf", "-o", "out"},
        {"build", "--stub", "stub", "--movie", "pipe", "-o", "out"},
    };
    for (const auto& args : uses) {
        SCOPED_TRACE(testing::PrintToString(args));
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, "vorlenta-pack: cannot read pipe: it is not a regular file\n");
    }
    EXPECT_EQ(dir.Names(), namesBefore);
}

// A stub and a movie as the fuzz target of build takes them: byte 0 0 (the stub as it is), bytes 1
// and 2 the stub's length, then the stub and the movie. Returns the movie.
std::span<const std::byte> WriteFuzzFinding(const std::vector<std::byte>& found,
                                            const std::filesystem::path& stub,
                                            const std::filesystem::path& movie) {
    // The length is stored low byte first: 0x34 and 0x01 give 0x34 | 0x01 << 8 = 0x134 = 308. The
    // shift binds tighter than the or.
    const std::size_t stubLength =
        std::to_integer<std::size_t>(found[1]) | std::to_integer<std::size_t>(found[2]) << 8;
    // subspan does not check its arguments, so `found` must hold at least 3 + stubLength bytes.
    WriteBytes(stub, std::span(found).subspan(3, stubLength));
    WriteBytes(movie, std::span(found).subspan(3 + stubLength));
    // The result is a view into `found`, not a copy, so the caller has to keep that vector alive
    // while using it.
    return std::span(found).subspan(3 + stubLength);
}

// The outside review's fuzz finding: the stub's security entry names a table that starts past the
// stub's end and ends where the player file would end.
TEST_F(PackToolTest, AStubNamingASignaturePastItsEndGivesAPlayerFileWhoseMovieIsFound) {
    const auto found = ReadBytes(VORLENTA_PACK_FIXTURES "/table-beyond-stub.bin");
    const auto crafted = WriteFuzzFinding(found, dir / "crafted-stub", dir / "crafted.swf");

    // Were the entry copied unchanged, the finished player file would be long enough to contain
    // the table it names. Its end, with the movie's trailer, would then pass for a signature, and
    // the search for the movie would begin ahead of it.
    ASSERT_EQ(
        Run({"build", "--stub", "crafted-stub", "--movie", "crafted.swf", "-o", "out"}).status, 0);
    const Outcome info = Run({"info", "out"});
    EXPECT_EQ(info.status, 0);
    EXPECT_THAT(info.out, StartsWith("movie_bytes: " + std::to_string(crafted.size()) +
                                     "\nsignature: FWS\n"));
    ASSERT_EQ(Run({"extract", "out", "out.swf"}).status, 0);
    EXPECT_EQ(ReadBytes(dir / "out.swf"), std::vector(crafted.begin(), crafted.end()));
    EXPECT_EQ(FindCertificateTable(ReadBytes(dir / "out")), std::nullopt);
}

// Our own fuzz finding: a signed stub whose only marker overlaps the CheckSum, which build clears,
// would give a player file that is no stub to build from again.
TEST_F(PackToolTest, RefusesAStubWhoseMarkerTheClearedSignatureFieldsWouldBreak) {
    WriteFuzzFinding(ReadBytes(VORLENTA_PACK_FIXTURES "/marker-in-checksum.bin"),
                     dir / "crafted-stub", dir / "crafted.swf");
    const std::vector<std::string> namesBefore = dir.Names();
    const Outcome outcome =
        Run({"build", "--stub", "crafted-stub", "--movie", "crafted.swf", "-o", "out"});
    EXPECT_EQ(outcome.status, 2);
    // The message is the one given for a file with no marker at all: once the CheckSum is cleared,
    // none would be left.
    EXPECT_THAT(outcome.err, HasSubstr("crafted-stub is not a Vorlenta player stub"));
    EXPECT_EQ(dir.Names(), namesBefore);
}

// A stub too short for the PE header it names, so that the movie's bytes would be read as that
// header, with a security entry that hides the movie: nothing can be dropped, so it is refused.
TEST_F(PackToolTest, RefusesAStubWhoseHeaderWouldBeReadFromTheMovie) {
    // The pieces are laid so that the finished file would read: stub, 8 leading bytes, plain
    // movie, PE header, 16 filler bytes, trailer. The stub itself keeps just what precedes the PE
    // header, plus the marker.
    const auto fields = test::FieldsOf(test::PeKind::Pe32);
    const auto pe = test::PeFile(test::PeKind::Pe32, {});
    const std::span<const std::byte> peHeader(
        pe.begin() + static_cast<std::ptrdiff_t>(fields.peHeader), pe.end());
    auto stub = Concat({std::span(pe).first(fields.peHeader), StubMarker()});
    const auto plain = test::MinimalMovie({0, 2000, 0, 2000}, Compression::None);
    // Where the PE header would land in the player file: past the stub, the 8 bytes that lead a
    // movie, and the plain movie. That is beyond the stub's own end, so the stub alone has no
    // header to clear.
    const std::uint64_t headerAt = stub.size() + 8 + plain.size();
    // Offset 0x3C of an MZ program holds the file offset of its PE header. Overwriting four bytes
    // leaves the stub's size, and so headerAt, as computed.
    test::Put32(stub, 0x3C, static_cast<std::uint32_t>(headerAt));
    constexpr std::uint32_t TableSize = 24;
    // The filler is 8 bytes short of the table because the trailer behind the movie makes up the
    // rest: 16 + 8 = 24. The table would thus end exactly where the player file ends.
    auto crafted =
        Concat({plain, peHeader, std::vector<std::byte>(TableSize - 8, std::byte{0x30})});
    // securityEntry counts from the start of the PE file, while in `crafted` the header begins
    // after `plain`. Taking off peHeader gives the offset inside the header, and plain.size()
    // moves it to its place in the movie.
    const std::size_t entry = plain.size() + fields.securityEntry - fields.peHeader;
    // The security entry holds a position in the file, then a size. The position counts from the
    // start of the finished player file, hence headerAt, and points just behind the header.
    test::Put32(crafted, entry, static_cast<std::uint32_t>(headerAt + peHeader.size()));
    test::Put32(crafted, entry + 4, TableSize);
    WriteBytes(dir / "crafted-stub", stub);
    WriteBytes(dir / "crafted.swf", crafted);
    const std::vector<std::string> namesBefore = dir.Names();

    const Outcome outcome =
        Run({"build", "--stub", "crafted-stub", "--movie", "crafted.swf", "-o", "out"});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err,
              "vorlenta-pack: crafted-stub is too short for the PE header it names: the player "
              "would read the header from the movie, and find no movie\n");
    EXPECT_EQ(dir.Names(), namesBefore);
}

// A stub that carries a movie starting 4 to 7 bytes into it: no 8 bytes can lead that movie.
TEST_F(PackToolTest, NamesTheDamageOfACarriedMovieThatLeavesNoRoomForItsLeadingFields) {
    // Taking 8 bytes off these starts would give -4 to -1, which an unsigned offset would turn
    // into a huge number, so the start has to be checked first.
    for (std::size_t start = 4; start < 8; ++start) {
        SCOPED_TRACE(start);
        WriteBytes(dir / "short-stub",
                   Concat({std::vector<std::byte>(start, std::byte{'x'}), movie,
                           MovieTrailer(static_cast<std::uint32_t>(movie.size()))}));
        const Outcome outcome =
            Run({"build", "--stub", "short-stub", "--movie", "movie.swf", "-o", "out"});
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, "vorlenta-pack: short-stub ends with a movie that starts " +
                                   std::to_string(start) +
                                   " bytes into it, which leaves no room for the 8 bytes that "
                                   "lead a movie\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    }
}

// Little-endian bytes of `value`, `size` of them.
std::vector<std::byte> Little(std::uint32_t value, std::size_t size) {
    std::vector<std::byte> bytes;
    // Little(0x1234, 2) gives 34 12. `size` may be at most 4, since shifting a 32-bit value by 32
    // or more is undefined.
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(std::byte(value >> (8 * i) & 0xFF));
    return bytes;
}

// An ICO file's header and directory entries, each entry (size, offset) of a 32-pixel image.
std::vector<std::byte> IcoHeader(
    std::uint16_t count, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries) {
    // `count` is written as given, whatever the number of entries, so a directory can claim more
    // than it holds. The header takes 6 bytes and an entry 16, so an image behind a single entry
    // starts at 22.
    std::vector<std::byte> ico = Concat({Little(0, 2), Little(1, 2), Little(count, 2)});
    for (const auto& [size, offset] : entries) {
        ico = Concat({ico, Bytes("\x20\x20\0\0"sv), Little(1, 2), Little(32, 2), Little(size, 4),
                      Little(offset, 4)});
    }
    return ico;
}

// The frame of a PNG image, with no pixel data and zeros for checksums: enough for code that reads
// the size, not for a decoder. The signature takes 8 bytes, IHDR 25 and IEND 12, together the 45
// that inside-huge.ico states for its image.
std::vector<std::byte> PngOf(std::uint32_t width, std::uint32_t height) {
    const auto big = [](std::uint32_t value) {
        return std::vector<std::byte>{std::byte(value >> 24), std::byte(value >> 16 & 0xFF),
                                      std::byte(value >> 8 & 0xFF), std::byte(value & 0xFF)};
    };
    return Concat({Bytes("\x89PNG\r\n\x1a\n"sv), big(13), Bytes("IHDR"), big(width), big(height),
                   Bytes("\x08\x06\0\0\0"sv), big(0), big(0), Bytes("IEND"), big(0)});
}

// Each row adds one option to a build command whose other arguments are good, so the failure has
// to come from that option.
TEST_F(PackToolTest, RefusesAnIconOrVersionTextTheShellCouldNotShowWithOneLine) {
    // Three entries would take 6 + 3 * 16 = 54 bytes, but with one present the file ends after 22.
    WriteBytes(dir / "cut.ico", IcoHeader(3, {{40, 54}}));
    WriteBytes(dir / "empty.ico", IcoHeader(0, {}));
    WriteBytes(dir / "outside.ico", Concat({IcoHeader(1, {{4000, 22}}), Bytes("tiny")}));
    // The text has 49 characters, more than the 40 bytes the entry names, so the image lies inside
    // the file and is refused for its content.
    WriteBytes(dir / "words.ico",
               Concat({IcoHeader(1, {{40, 22}}),
                       Bytes("words, which are neither a bitmap nor a PNG image")}));
    const auto png = PngOf(32, 32);
    // Twelve bytes keep the 8 of the signature, so the file still shows itself as PNG, and break
    // off inside the first chunk.
    WriteBytes(dir / "cut.png", std::span(png).first(12));
    WriteBytes(dir / "huge.png", PngOf(4096, 4096));
    // The directory entry says 32 by 32 and the PNG image behind it 300 by 300, so the check has
    // to go by the image.
    WriteBytes(dir / "inside-huge.ico", Concat({IcoHeader(1, {{45, 22}}), PngOf(300, 300)}));
    WriteBytes(dir / "heavy.ico", std::vector<std::byte>((4 << 20) + 1));
    inputs = dir.Names();
    const std::vector<std::string> build = {"build",     "--stub", "stub",   "--movie",
                                            "movie.swf", "-o",     "Holiday"};
    struct Case {
        std::vector<std::string> options;
        std::string errorHas;
    };
    // Windows stores each part of a file version in 16 bits, so 70000 is above the highest, 65535.
    // The bytes ff and fe occur nowhere in UTF-8. The description is one character over its limit.
    const Case cases[] = {
        {{"--icon", "notes.txt"}, "notes.txt is not an icon: it is neither an ICO nor a PNG image"},
        {{"--icon", "cut.ico"}, "cut.ico is not a whole icon: its directory is cut short"},
        {{"--icon", "empty.ico"}, "empty.ico is not an icon: it holds no image"},
        {{"--icon", "outside.ico"}, "outside.ico is not a whole icon: its image 1 lies outside"},
        {{"--icon", "words.ico"}, "its image 1 is neither a bitmap nor a PNG image"},
        {{"--icon", "cut.png"}, "cut.png is not a whole PNG image"},
        {{"--icon", "huge.png"}, "it is 4096x4096 pixels, and an icon is 1 to 256 pixels a side"},
        {{"--icon", "inside-huge.ico"}, "its image 1 is 300x300 pixels"},
        {{"--icon", "heavy.ico"}, "heavy.ico is not an icon to use: it is larger than 4 MiB"},
        {{"--icon", "absent.ico"}, "absent.ico"},
        {{"--version", "1.x"}, "--version 1.x is not a version"},
        {{"--version", "1.2.3.4.5"}, "is not a version: give one to four numbers"},
        {{"--version", "70000"}, "--version 70000 is not a version"},
        {{"--version", "1..2"}, "--version 1..2 is not a version"},
        {{"--title", "two\nlines"}, "--title holds a control character"},
        {{"--company", "\xff\xfe"}, "--company is not UTF-8 text"},
        {{"--description", std::string(257, 'a')}, "--description is longer than 256 characters"},
        {{"--copyright", ""}, "--copyright is empty"},
    };
    for (const Case& c : cases) {
        auto args = build;
        args.insert(args.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(c.options[0] + " " + c.options[1]);
        const Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_THAT(outcome.err, StartsWith("vorlenta-pack: "));
        EXPECT_THAT(outcome.err, HasSubstr(c.errorHas));
        // This matters most for the title with a line break in it: repeated in the message as it
        // is, it would make two lines.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_EQ(dir.Names(), inputs) << "no player file or partial file";
    }
}

// A Flash Player projector: the player program, the movie, then the magic number and the
// movie's length as the footer says it, both little-endian.
std::vector<std::byte> Projector(std::span<const std::byte> movie, std::uint32_t statedLength) {
    // These bytes are 0xFA123456 with the low byte first. The length follows in the same order, so
    // 1000000 = 0xF4240 becomes 40 42 0F 00, and the footer takes 8 bytes.
    std::vector<std::byte> footer = Bytes("\x56\x34\x12\xFA"sv);
    for (int shift = 0; shift < 32; shift += 8) {
        footer.push_back(static_cast<std::byte>(statedLength >> shift & 0xFF));
    }
    return Concat(
        {Bytes("MZ\x90\0 the projector's own program, any bytes at all"sv), movie, footer});
}

std::vector<std::byte> Projector(std::span<const std::byte> movie) {
    return Projector(movie, static_cast<std::uint32_t>(movie.size()));
}

// The program around the movie has to be dropped: the expected file is made of `Stub` and the bare
// movie. The footer sets the movie's bounds, so the one taken from Tricky.exe keeps its final
// QZMK.
TEST_F(PackToolTest, PacksTheMovieAProjectorOrAPlayerFileCarries) {
    const auto flat = test::MinimalMovie({0, 4000, 0, 3000}, Compression::None);
    const struct {
        std::string name;
        std::vector<std::byte> input;
        std::vector<std::byte> movie;
    } cases[] = {
        {"Game.exe", Projector(movie), movie},
        {"Flat.exe", Projector(flat), flat},
        {"Player.exe", PlayerFile(Bytes("MZ another stub"), flat), flat},
        // The footer alone decides: a projector whose program ends like a player file's trailer.
        {"Tricky.exe", Projector(Concat({movie, Bytes("QZMK")})), Concat({movie, Bytes("QZMK")})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir / c.name, c.input);
        const Outcome outcome = Run({"build", "--stub", "stub", "--movie", c.name, "-o", "out"});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(ReadBytes(dir / "out"), PlayerFile(Stub, c.movie));
        std::filesystem::remove(dir / "out");
    }
}

// The movie ends where the 8-byte footer begins, so its start is found by counting back the stated
// length. A length 4 too small therefore starts 4 bytes into the movie, where no signature stands,
// and 1000000 reaches back past the start of the file. With 3 bytes cut off, the footer is no
// longer recognised, and cut.exe gets the same answer as program.exe, which has none.
TEST_F(PackToolTest, RefusesAProjectorWhoseFooterIsCutShortOrLies) {
    const auto projector = Projector(movie);
    const auto size = static_cast<std::uint32_t>(movie.size());
    const struct {
        std::string name;
        std::vector<std::byte> input;
        std::string error;  // the whole line after "vorlenta-pack: "
    } cases[] = {
        {"cut.exe", std::vector<std::byte>(projector.begin(), projector.end() - 3),
         "cut.exe is not an SWF movie (its signature is not FWS, CWS or ZWS), nor a Flash "
         "projector or a Vorlenta player file carrying one"},
        {"program.exe", Bytes("MZ\x90\0 a program that carries nothing"sv),
         "program.exe is not an SWF movie (its signature is not FWS, CWS or ZWS), nor a Flash "
         "projector or a Vorlenta player file carrying one"},
        {"longer.exe", Projector(movie, 1000000),
         "longer.exe ends with a projector's footer naming a movie of 1000000 bytes, but only " +
             std::to_string(projector.size() - 8) + " bytes come before it"},
        {"shorter.exe", Projector(movie, size - 4),
         "shorter.exe ends with a projector's footer, but the " + std::to_string(size - 4) +
             " bytes it names are not an SWF movie (their signature is not FWS, CWS or ZWS)"},
        {"empty.exe", Projector({}, 0),
         "empty.exe ends with a projector's footer, but the 0 bytes it names are not an SWF movie "
         "(their signature is not FWS, CWS or ZWS)"},
        {"headless.exe", Projector(Bytes("FWS\x0a\x20"sv)),
         "the movie's header is damaged: the movie carried by headless.exe ends inside its first "
         "8 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir / c.name, c.input);
        const Outcome outcome = Run({"build", "--stub", "stub", "--movie", c.name, "-o", "out"});
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, "vorlenta-pack: " + c.error + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    }
}

// Makes an installed tree with three stubs, builds the full set twice, then takes one stub away.
// build has to look up the stubs before it writes the first file, or the last run would leave
// player files behind.
TEST_F(PackToolTest, TargetAllWritesEveryPlatformsPlayerFileOrNoneOfThem) {
    const auto prefix = scratch / "prefix";
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::copy_file(VORLENTA_PACK, prefix / "bin/vorlenta-pack");
    const struct {
        std::string folder;
        std::string stub;
        std::string output;
    } platforms[] = {
        {"linux", "vorlenta-player", "Holiday"},
        {"windows", "vorlenta-player.exe", "Holiday.exe"},
        {"windows-x64", "vorlenta-player.exe", "Holiday-x64.exe"},
    };
    // The stubs start with their folder's name, so a player file made from another platform's stub
    // would differ from the expected one.
    for (const auto& platform : platforms) {
        const auto folder = prefix / "share/vorlenta/stubs" / platform.folder;
        std::filesystem::create_directories(folder);
        WriteBytes(folder / platform.stub, Concat({Bytes(platform.folder), Stub}));
    }
    // A final ".exe" on OUT names the set as well as OUT without it does.
    for (const std::string output : {"Holiday", "Holiday.EXE"}) {
        SCOPED_TRACE(output);
        const Outcome outcome =
            Run({"build", "--target", "all", "--movie", "movie.swf", "-o", output},
                prefix / "bin/vorlenta-pack");
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        for (const auto& platform : platforms) {
            EXPECT_EQ(ReadBytes(dir / platform.output),
                      PlayerFile(Concat({Bytes(platform.folder), Stub}), movie))
                << platform.output;
            // The second round has to write the same three names afresh, and the comparison with
            // `inputs` at the end allows none of them.
            std::filesystem::remove(dir / platform.output);
        }
    }

    std::filesystem::remove(prefix / "share/vorlenta/stubs/windows-x64/vorlenta-player.exe");
    const Outcome missing =
        Run({"build", "--target", "all", "--movie", "movie.swf", "-o", "Holiday"},
            prefix / "bin/vorlenta-pack");
    EXPECT_EQ(missing.status, 2);
    EXPECT_THAT(missing.err, StartsWith("vorlenta-pack: --target all needs every stub: no stub for "
                                        "the target windows-x64"));
    EXPECT_EQ(dir.Names(), inputs) << "no player file for any platform";
}

}  // namespace
}  // namespace vorlenta
