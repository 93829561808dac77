// Player files signed after packing: the signature's table is found from the PE header, and the
// movie before it.
#include "movie/certificate_table.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "movie/embedded_movie.hpp"
#include "movie/input_file.hpp"
#include "movie/movie_trailer.hpp"
#include "support/pe_fixture.hpp"
#include "support/player_file.hpp"
#include "support/swf_writer.hpp"
#include "support/test_files.hpp"

namespace vorlenta {
namespace {

using test::Bytes;
using test::Concat;
using test::PeKind;

// All but the last test run on both layouts, because PE32+ has a longer optional header and its
// directory entry for the signature stands 16 bytes further in than in PE32.
constexpr PeKind Kinds[] = {PeKind::Pe32, PeKind::Pe32Plus};

std::string NameOf(PeKind kind) {
    return kind == PeKind::Pe32 ? "PE32" : "PE32+";
}

// Puts the movie behind a generated PE stub, which is the state a signing tool receives. The
// padding test varies `stubBody` to move the end of the file against the 8-byte boundary.
std::vector<std::byte> PlayerFile(PeKind kind, std::span<const std::byte> stubBody,
                                  std::span<const std::byte> movie) {
    return test::PlayerFile(test::PeFile(kind, stubBody), movie);
}

const std::vector<std::byte> Movie =
    test::MinimalMovie({0, 16000, 0, 12000}, test::Compression::Zlib);

TEST(CertificateTableTest, FindsTheTableASigningToolAppendsWhereTheHeaderNamesIt) {
    for (const PeKind kind : Kinds) {
        SCOPED_TRACE(NameOf(kind));
        const auto unsigned_ = PlayerFile(kind, Bytes("stub"), Movie);
        const auto file = test::Signed(kind, unsigned_, 1000);
        const test::PeFields fields = test::FieldsOf(kind);
        // Rounds the unsigned length up to a multiple of 8, where the table must start: 1001 gives
        // 1008 / 8 * 8 = 1008, while 1000 gives 1007 / 8 * 8 = 1000 and so no padding.
        const std::uint64_t offset = (unsigned_.size() + 7) / 8 * 8;
        EXPECT_EQ(FindCertificateTable(file),
                  (CertificateTable{.offset = offset,
                                    .size = 1000,
                                    .directoryEntryOffset = fields.securityEntry,
                                    .checkSumOffset = fields.checkSum}));
        // The same file without the table must give no result, not a table of size zero.
        EXPECT_EQ(FindCertificateTable(unsigned_), std::nullopt);
    }
}

// A malformed header is no signature: nothing is read outside the file, nothing throws.
TEST(CertificateTableTest, AHeaderThatIsDamagedOrNamesNoTableInsideTheFileIsNotSigned) {
    using Damage = std::function<void(std::vector<std::byte>&, const test::PeFields&)>;
    const struct Case {
        const char* what;
        Damage damage;
    } cases[] = {
        {"no MZ", [](auto& file, auto&) { file[0] = std::byte{'N'}; }},
        {"the PE header beyond the file",
         [](auto& file, auto&) { test::Put32(file, 0x3C, 0xFFFFFFF0); }},
        {"the PE header cut short by the end of the file",
         [](auto& file, auto& at) {
             // The header again at the end, up to the entry count but not to the entry.
             constexpr std::size_t Kept = 140;
             // 140 bytes suit both layouts. Counted from the PE signature, the entry count ends at
             // byte 120 in PE32 and 136 in PE32+, while the security entry starts at 152 and 168.
             // The count can be read, but the entry would lie past the end.
             std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at.peHeader), Kept,
                         file.end() - Kept);
             // The header offset now leads to the copy, which ends exactly with the file.
             test::Put32(file, 0x3C, static_cast<std::uint32_t>(file.size() - Kept));
         }},
        {"no PE signature", [](auto& file, auto& at) { file[at.peHeader] = std::byte{'N'}; }},
        {"an unknown optional header", [](auto& file, auto& at) { file[at.magic] = std::byte{7}; }},
        {"four directory entries",
         [](auto& file, auto& at) { test::Put32(file, at.entryCount, 4); }},
        {"an optional header too short for the entry",
         [](auto& file, auto& at) {
             // The declared size now stops just where the security entry begins: 128 bytes in
             // PE32, 144 in PE32+. Both fit in the low byte, so the high byte of the 16-bit field
             // is cleared. The entry's bytes are still in the file; only the declared size rules
             // them out.
             file[at.optionalHeaderSize] = static_cast<std::byte>(at.securityEntry - at.magic);
             file[at.optionalHeaderSize + 1] = std::byte{0};
         }},
        {"a table past the end",
         [](auto& file, auto& at) {
             // The signed table ends with the file, so one byte more is the smallest size that
             // overruns it.
             test::Put32(file, at.securityEntry + 4, test::Get32(file, at.securityEntry + 4) + 1);
         }},
        {"a table at the largest offset",
         [](auto& file, auto& at) { test::Put32(file, at.securityEntry, 0xFFFFFFFF); }},
        {"the largest table",
         [](auto& file, auto& at) { test::Put32(file, at.securityEntry + 4, 0xFFFFFFFF); }},
        {"a table too short for its own header",
         [](auto& file, auto& at) { test::Put32(file, at.securityEntry + 4, 7); }},
        {"a table inside the headers",
         [](auto& file, auto& at) { test::Put32(file, at.securityEntry, 0); }},
        {"an empty table",
         [](auto& file, auto& at) { test::Put32(file, at.securityEntry + 4, 0); }},
    };
    for (const PeKind kind : Kinds) {
        for (const Case& each : cases) {
            SCOPED_TRACE(NameOf(kind) + ": " + each.what);
            // Built anew for each case, since the damage is written in place.
            auto file = test::Signed(kind, PlayerFile(kind, Bytes("stub"), Movie));
            each.damage(file, test::FieldsOf(kind));
            EXPECT_EQ(FindCertificateTable(file), std::nullopt);
            EXPECT_EQ(EndBeforeSignature(file), file.size());
        }
    }
}

// Signing tools align the table to 8 bytes with zeros: the trailer ends where they begin.
TEST(CertificateTableTest, TheMovieIsFoundBeforeTheTableWhateverPaddingAlignedIt) {
    for (const PeKind kind : Kinds) {
        for (std::size_t extra = 0; extra < 8; ++extra) {
            SCOPED_TRACE(NameOf(kind) + ", " + std::to_string(extra) + " bytes of stub body");
            const auto unsigned_ = PlayerFile(kind, std::vector<std::byte>(extra), Movie);
            const auto file = test::Signed(kind, unsigned_);
            // Checks the fixture first: besides the 64-byte table only padding was added. The
            // outer `% 8` turns 8 into 0 for an aligned length: 1000 gives 0, 1001 gives 7.
            ASSERT_EQ(file.size() - unsigned_.size() - 64, (8 - unsigned_.size() % 8) % 8);
            // The padding must be left out along with the table. If the zeros were kept, the last
            // bytes would not be the trailer's marker and the movie would be missed.
            EXPECT_EQ(EndBeforeSignature(file), unsigned_.size());
            EXPECT_EQ(LocateEmbeddedMovie(file, "signed"), LocateEmbeddedMovie(unsigned_, "plain"));
            EXPECT_EQ(LocateEmbeddedMovie(file, "signed")->length, Movie.size());
        }
    }
}

TEST(CertificateTableTest, WhatFollowsTheTableIsReadAsInAnUnsignedFile) {
    for (const PeKind kind : Kinds) {
        SCOPED_TRACE(NameOf(kind));
        // A stub signed first, then packed: the movie follows the table.
        const auto stub = test::Signed(kind, test::PeFile(kind, Bytes("stub")));
        const auto packed = test::PlayerFile(stub, Movie);
        ASSERT_TRUE(FindCertificateTable(packed));
        // The table is found but does not reach the end of the file, so nothing is cut off and the
        // trailer is looked for at the real end.
        EXPECT_EQ(EndBeforeSignature(packed), packed.size());
        // The 8 bytes between stub and movie are the leading length field and marker.
        EXPECT_EQ(LocateEmbeddedMovie(packed, "packed"),
                  (MovieLocation{stub.size() + 8, Movie.size()}));
        // A signed stub without a movie carries none.
        EXPECT_EQ(LocateEmbeddedMovie(stub, "stub"), std::nullopt);
    }
}

TEST(CertificateTableTest, ASignedPlayerFileGivesItsMovieByteForByte) {
    test::TempDir dir;
    for (const PeKind kind : Kinds) {
        SCOPED_TRACE(NameOf(kind));
        const auto player = dir / "Holiday.exe";
        test::WriteBytes(player, test::Signed(kind, PlayerFile(kind, Bytes("stub 5"), Movie)));
        InputFile file(player);
        // Reading through an open file must give the same table as searching the bytes in memory.
        EXPECT_EQ(FindCertificateTable(file), FindCertificateTable(test::ReadBytes(player)));
        EXPECT_TRUE(ExtractEmbeddedMovie(player, dir / "Nabrix_Holiday.swf"));
        EXPECT_EQ(test::ReadBytes(dir / "Nabrix_Holiday.swf"), Movie);
    }
}

TEST(CertificateTableTest, AnOpenFileWithADamagedHeaderIsReadAsUnsigned) {
    test::TempDir dir;
    // The first offset is negative if taken as a signed 32-bit number; the second is the largest
    // that stays positive, so adding to it would overflow.
    for (const std::uint32_t peHeader : {0xFFFFFFF0u, 0x7FFFFFFFu, 100000u}) {
        SCOPED_TRACE(peHeader);
        auto bytes = test::Signed(PeKind::Pe32, PlayerFile(PeKind::Pe32, Bytes("stub"), Movie));
        test::Put32(bytes, 0x3C, peHeader);
        test::WriteBytes(dir / "damaged.exe", bytes);
        InputFile file(dir / "damaged.exe");
        EXPECT_EQ(FindCertificateTable(file), std::nullopt);
        EXPECT_EQ(EndBeforeSignature(file), bytes.size());
        // Read as unsigned, the file ends in the signature's table and not in the trailer's
        // marker, so the movie it still holds is not found.
        EXPECT_EQ(LocateEmbeddedMovie(file), std::nullopt);
    }
}

}  // namespace
}  // namespace vorlenta
