/*
 * Checks that a movie's header, and from it the window's size, can be read from the first bytes of
 * an SWF file, be it stored plain, with zlib or with LZMA. The bytes arrive in three ways:
 * ProbeMovieHeader opens a path, Parse hands a span to ParseMovieHeader, and one test passes a
 * pull source that counts what is taken. Three outcomes are told apart: a filled header, a NotSwf
 * header for bytes that do not begin as a movie, and a thrown Failure for a header that is cut
 * short or broken. FitClientToStage then turns the stage into pixels and adds the control bar's
 * height.
 */
#include "movie/stage_probe.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "app/client_fit.hpp"
#include "movie/failure.hpp"
#include "movie/swf_header.hpp"
#include "support/swf_writer.hpp"
#include "support/test_files.hpp"

namespace vorlenta {
namespace {

using test::Bytes;
using test::Compression;
using test::SwfWriter;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;
using namespace std::string_view_literals;

constexpr Compression AllCompressions[] = {Compression::None, Compression::Zlib, Compression::Lzma};

// The name given here comes back in error texts: the tests of broken streams look for "the zlib
// data of movie".
MovieHeader Parse(std::span<const std::byte> movie) {
    return ParseMovieHeader(movie, "movie");
}

// A movie whose body is far longer than its header: a tag of `size` bytes after the first frame.
std::vector<std::byte> LongMovie(Compression compression, std::size_t size) {
    std::vector<std::byte> filler(size);
    // Keeps the low eight bits of i * i / 32, so the bytes vary but are the same on every run: i =
    // 100 gives 312, stored as 56.
    for (std::size_t i = 0; i < size; ++i) filler[i] = static_cast<std::byte>((i * i) >> 5);
    SwfWriter::Header header;
    header.frame = {0, 16000, 0, 12000};
    return SwfWriter(header).ShowFrame().Tag(77, filler).End().Finish(compression);
}

TEST(StageProbeTest, ReadsTheSameHeaderFromEveryKindOfMovie) {
    test::TempDir dir;
    const std::pair<Compression, Signature> kinds[] = {{Compression::None, Signature::Fws},
                                                       {Compression::Zlib, Signature::Cws},
                                                       {Compression::Lzma, Signature::Zws}};
    for (const auto& [compression, signature] : kinds) {
        SwfWriter::Header header;
        header.version = 17;
        // In the order xMin, xMax, yMin, yMax. Minimums other than zero show that the size is the
        // difference of the edges: (900 + 100) / 20 = 50 pixels wide, and (12040 - 40) / 20 = 600
        // pixels high plus 35 for the control bar.
        header.frame = {-100, 900, 40, 12040};
        const auto path = dir / "movie.swf";
        test::WriteBytes(path, SwfWriter(header).ShowFrame().End().Finish(compression));

        const MovieHeader probed = ProbeMovieHeader(path);
        EXPECT_EQ(probed.signature, signature);
        EXPECT_EQ(probed.version, 17);
        EXPECT_EQ(probed.xMin, -100);
        EXPECT_EQ(probed.xMax, 900);
        EXPECT_EQ(probed.yMin, 40);
        EXPECT_EQ(probed.yMax, 12040);
        EXPECT_EQ(FitClientToStage(probed), (ClientSize{50, 635}));
    }
}

TEST(StageProbeTest, AFileThatIsNotAMovieHasNoStage) {
    // The sv suffix keeps the zero bytes of the lower-case fws case, since a view made from a
    // plain literal would end at the first of them. "CWS" has the right letters but nothing after
    // them, and that too counts as no movie.
    for (const auto& file : {Bytes(""), Bytes("FW"), Bytes("CWS"), Bytes("GIF89a...."),
                             Bytes("fws\x0a\x10\x00\x00\x00\x78"sv), Bytes("\x89PNG\r\n\x1a\n")}) {
        const MovieHeader header = Parse(file);
        EXPECT_EQ(header.signature, Signature::NotSwf);
        EXPECT_EQ(header.version, 0);
        // A stage of nothing still leaves room for the control bar, so the height is not zero.
        EXPECT_EQ(FitClientToStage(header), (ClientSize{0, ControlBarHeight}));
    }
}

TEST(StageProbeTest, AHeaderCutShortIsDamaged) {
    for (const Compression compression : AllCompressions) {
        SCOPED_TRACE(static_cast<int>(compression));
        // 16000 takes 15 bits with its sign, so the RECT is 5 + 4 * 15 = 65 bits, which fill 9
        // bytes. The bounds below for compressed movies are 8 + 2 + 1 = 11 for zlib and 8 + 4 + 5
        // + 1 = 18 for LZMA, whose stream follows a four-byte length and five bytes of properties.
        const auto movie = test::MinimalMovie({0, 16000, 0, 12000}, compression);
        // Where the RECT certainly is not complete yet: it takes 9 bytes here, and a compressed
        // one needs the stream's own header and at least one byte of data.
        const std::size_t incompleteBelow = compression == Compression::None   ? 16
                                            : compression == Compression::Zlib ? 11
                                                                               : 18;
        // Once a cut holds the whole RECT, every longer one does too.
        std::optional<std::size_t> firstComplete;
        // Starts at 4 because three bytes, the signature alone, give NotSwf rather than a Failure.
        for (std::size_t size = 4; size <= movie.size(); ++size) {
            SCOPED_TRACE(size);
            const auto cut = std::span(movie).first(size);
            // Either outcome is accepted for a single cut, as a decompressor may need more input
            // before it hands out the RECT. What is checked is that success does not come too
            // early and that no failure follows it.
            try {
                const MovieHeader header = Parse(cut);
                EXPECT_GE(size, incompleteBelow);
                EXPECT_EQ(header.xMax, 16000);
                EXPECT_EQ(header.yMax, 12000);
                if (!firstComplete) firstComplete = size;
            } catch (const Failure& error) {
                EXPECT_THAT(error.what(), HasSubstr("the movie's header is damaged: "));
                // The message is built only when the check fails, which is when firstComplete has
                // a value, so the dereference never meets an empty optional.
                EXPECT_FALSE(firstComplete) << "complete from " << *firstComplete;
            }
        }
        // Without this, a parser that refused every cut, the full length included, would pass the
        // loop.
        EXPECT_TRUE(firstComplete) << "not even the whole movie is read";
    }
}

TEST(StageProbeTest, ABrokenCompressedStreamIsDamaged) {
    auto cws = test::MinimalMovie({0, 16000, 0, 12000}, Compression::Zlib);
    // Byte 8 is the first after the signature, version and length. The low four bits of a zlib
    // stream's first byte name the method and must be 8; here they are 2.
    cws[8] = std::byte{0x12};  // not a zlib stream header
    EXPECT_THAT([&] { Parse(cws); },
                ThrowsMessage<Failure>(
                    HasSubstr("the movie's header is damaged: the zlib data of movie is broken")));

    auto zws = test::MinimalMovie({0, 16000, 0, 12000}, Compression::Lzma);
    // Byte 12 follows the eight-byte header and the four-byte compressed length. It packs lc, lp
    // and pb as (pb * 5 + lp) * 9 + lc, at most (4 * 5 + 4) * 9 + 8 = 224, so 255 fits no setting.
    zws[12] = std::byte{0xFF};  // lc/lp/pb out of range
    EXPECT_THAT([&] { Parse(zws); },
                ThrowsMessage<Failure>(
                    HasSubstr("the movie's header is damaged: the LZMA data of movie is broken")));
}

TEST(StageProbeTest, ReadsOnlyTheHeaderNeverTheRestOfTheMovie) {
    for (const Compression compression : AllCompressions) {
        auto movie = LongMovie(compression, 1 << 20);
        // A length no decompressor could honour, and a body cut off long before its end: a probe
        // that decoded the whole movie would fail or run out of memory.
        for (int i = 4; i < 8; ++i) movie[i] = std::byte{0xFF};
        movie.resize(movie.size() / 2);
        std::size_t pulled = 0;
        // Hands out at most what the buffer holds and returns the number of bytes copied, 0 once
        // the movie is used up. The variable pulled is both the read position and the total
        // checked below.
        const ByteSource source = [&](std::span<std::byte> buffer) {
            const std::size_t count = std::min(buffer.size(), movie.size() - pulled);
            std::copy_n(movie.begin() + static_cast<std::ptrdiff_t>(pulled), count, buffer.begin());
            pulled += count;
            return count;
        };
        const MovieHeader header = ParseMovieHeader(source, "movie");
        EXPECT_EQ(header.xMax, 16000);
        // Counts what was requested, read-ahead included. The uncompressed movie still has more
        // than 512 KiB after the cut, so reading it through would break the limit. The first byte,
        // F, C or Z, tells which kind failed.
        EXPECT_LE(pulled, 64u * 1024) << static_cast<char>(movie[0]);
    }
}

TEST(StageProbeTest, AHugeLzmaDictionaryCostsNothing) {
    auto movie = test::MinimalMovie({0, 16000, 0, 12000}, Compression::Lzma);
    // Bytes 13 to 16 hold the dictionary size, right after the properties byte. The header must
    // still be read, although the stream claims to need far more memory than its few bytes can
    // use.
    for (int i = 13; i < 17; ++i) movie[i] = std::byte{0xFF};  // a 4 GiB dictionary
    EXPECT_EQ(FitClientToStage(Parse(movie)), (ClientSize{800, 635}));
}

TEST(StageProbeTest, AFileThatCannotBeOpenedIsAnErrorNamingIt) {
    test::TempDir dir;
    EXPECT_THAT([&] { ProbeMovieHeader(dir / "gone.swf"); },
                ThrowsMessage<Failure>(HasSubstr("cannot open " + (dir / "gone.swf").string())));
}

}  // namespace
}  // namespace vorlenta
