/*
 * Checks the reader of ZIP archives and the rules it leans on: CRC-32, the limits on a listing,
 * and which entry names are allowed and count as equal. Archives are built in memory with ZipOf,
 * and most of the bad ones come from one good archive by overwriting a field at its known offset.
 * A bad archive must end in a BundleError whose text gives the reason, either when it is opened or
 * when its files are read. The name and listing rules are also called directly, at their limits.
 */
#include "movie/zip_archive.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "movie/bundle_entry_name.hpp"
#include "movie/bundle_listing.hpp"
#include "movie/crc32.hpp"
#include "support/bundled_player_file.hpp"
#include "support/test_files.hpp"

namespace vorlenta {
namespace {

using test::Bytes;
using test::ZipOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

ZipArchive Open(const std::vector<std::byte>& zip) {
    return ZipArchive(std::make_unique<MemoryBytes>(zip));
}

// ZIP stores numbers with the low byte first. Nothing checks the range, so at + 1 must lie inside
// bytes.
void Put16(std::vector<std::byte>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::byte>(value);
    bytes[at + 1] = static_cast<std::byte>(value >> 8);
}

// The low half goes first, so 0x12345678 is written as 78 56 34 12.
void Put32(std::vector<std::byte>& bytes, std::size_t at, std::uint32_t value) {
    Put16(bytes, at, static_cast<std::uint16_t>(value));
    Put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

// One letter repeated, so it deflates well. The wrong sizes 3999 and 4001 used below are one byte
// off this length.
const std::vector<std::byte> Text(4000, std::byte{'a'});

TEST(ZipArchiveTest, ListsFilesByNameAndReadsEachAloneByteForByte) {
    // A linear congruential generator with a fixed seed, so the bytes are the same on every run.
    // It takes bits 16 to 23, as the lowest bits of such a generator repeat after a few steps. The
    // first state is 1103527590, which shifted gives 0x41C6 and is stored as 0xC6.
    const std::vector<std::byte> noise = [] {
        std::vector<std::byte> bytes(3000);
        std::uint32_t state = 1;
        for (auto& byte : bytes)
            byte = static_cast<std::byte>((state = state * 1103515245 + 12345) >> 16);
        return bytes;
    }();
    // Given out of order on purpose: the archive must list the names sorted.
    const auto zip = ZipOf({{"levels/level2.swf", noise}, {"data.txt", Text}, {"empty", {}}});
    const ZipArchive archive = Open(zip);
    std::vector<std::string> names;
    for (const auto& file : archive.Files()) names.push_back(file.name);
    EXPECT_THAT(names, ElementsAre("data.txt", "empty", "levels/level2.swf"));
    // Text deflates; noise does not, and is stored.
    EXPECT_TRUE(archive.Find("data.txt")->deflated);
    EXPECT_FALSE(archive.Find("levels/level2.swf")->deflated);
    EXPECT_EQ(archive.Read(*archive.Find("data.txt")), Text);
    EXPECT_EQ(archive.Read(*archive.Find("levels/level2.swf")), noise);
    EXPECT_TRUE(archive.Read(*archive.Find("empty")).empty());
    EXPECT_EQ(archive.Find("missing"), nullptr);
    // Find compares names exactly. Case is folded only to detect clashes between entries.
    EXPECT_EQ(archive.Find("DATA.TXT"), nullptr);
}

TEST(ZipArchiveTest, RefusesEveryArchiveThatCouldLeadAReaderAstray) {
    const auto one = ZipOf({{"data.txt", Text}});
    // Where the single entry's central directory record starts. The offsets added to it below are
    // fixed fields of that record: 8 flags, 10 method, 16 CRC-32, 24 uncompressed size, 42
    // position of the local header.
    const std::size_t directory = test::CentralDirectoryOffset(one);
    struct Case {
        const char* what;
        std::function<std::vector<std::byte>()> make;
        const char* refusal;
    };
    // Wraps a change to the good archive as a maker of a bad one. It works on a fresh copy, so no
    // case sees another's damage. The archive itself is captured by reference and must outlive the
    // cases.
    const auto changed = [&](std::function<void(std::vector<std::byte>&)> change) {
        return [&one, change] {
            auto zip = one;
            change(zip);
            return zip;
        };
    };
    // Offsets from the end count back through the 22-byte end record: 18 is the disk number, 14
    // and 12 are the two entry counts, 6 is the directory's position. Dropping the first 10 bytes
    // moves the directory 10 bytes ahead of its stated place. In the encrypted case bit 0 marks
    // encryption and bit 11 marks UTF-8 names. Byte 30 of the file is the first letter of the name
    // in the local header, so data.txt becomes Data.txt there and stays as it was in the
    // directory.
    const Case cases[] = {
        {"no archive", [] { return Bytes("not a zip at all, but long enough for one"); },
         "it has no end of central directory record"},
        {"too short", [] { return Bytes("PK"); }, "too short"},
        {"cut short", [&] { return std::vector<std::byte>(one.begin() + 10, one.end()); },
         "not where its end record says"},
        {"several disks", changed([](auto& zip) { Put16(zip, zip.size() - 18, 1); }),
         "several disks"},
        {"ZIP64", changed([](auto& zip) { Put32(zip, zip.size() - 6, 0xFFFFFFFF); }), "ZIP64"},
        {"wrong count", changed([](auto& zip) {
             // Both counts, for this disk and in total, are changed alike, so they agree with each
             // other and differ only from the one record present.
             Put16(zip, zip.size() - 14, 2);
             Put16(zip, zip.size() - 12, 2);
         }),
         "counts 2 entries"},
        {"encrypted", changed([&](auto& zip) { Put16(zip, directory + 8, 1 << 11 | 1); }),
         "is encrypted"},
        {"bzip2", changed([&](auto& zip) { Put16(zip, directory + 10, 12); }), "method 12"},
        {"no local header", changed([&](auto& zip) { Put32(zip, directory + 42, 5); }),
         "no local header"},
        {"huge stated size", changed([&](auto& zip) { Put32(zip, directory + 24, 1 << 30); }),
         "cannot give"},
        {"inflates past its size", changed([&](auto& zip) { Put32(zip, directory + 24, 3999); }),
         "inflates past its stated size of 3999 bytes"},
        {"inflates short of its size",
         changed([&](auto& zip) { Put32(zip, directory + 24, 4001); }),
         "does not inflate to its stated size"},
        {"wrong CRC", changed([&](auto& zip) { Put32(zip, directory + 16, 0x12345678); }),
         "CRC-32"},
        {"other local name", changed([](auto& zip) { zip[30] = std::byte{'D'}; }),
         "another name in its local header"},
        {"absolute",
         [] {
             return ZipOf({{"/etc/passwd", Text}});
         },
         "absolute path"},
        {"dot dot",
         [] {
             return ZipOf({{"content/../../x", Text}});
         },
         "\"..\""},
        {"backslash",
         [] {
             return ZipOf({{"content\\x", Text}});
         },
         "backslash"},
        {"drive",
         [] {
             return ZipOf({{"C:x", Text}});
         },
         "colon"},
        {"device",
         [] {
             // The extension does not help: Windows takes con.txt for the device too.
             return ZipOf({{"content/con.txt", Text}});
         },
         "Windows device"},
        {"case folded twice",
         [] {
             return ZipOf({{"Data.txt", Text}, {"data.TXT", Text}});
         },
         "named twice when case is folded"},
        {"Cyrillic folded twice",
         [] {
             // Capital and small Cyrillic De in UTF-8, so folding ASCII letters alone would miss
             // the clash.
             return ZipOf({{"\xD0\x94.txt", Text}, {"\xD0\xB4.txt", Text}});
         },
         "named twice when case is folded"},
        {"file and folder",
         [] {
             // The file a and the folder A clash only once case is folded, so this check too must
             // use folded names.
             return ZipOf({{"a", Text}, {"A/b", Text}});
         },
         "is a file, and a folder of"},
        {"not UTF-8",
         [] {
             // 0xE9 opens a sequence of three bytes in UTF-8, but the name ends there.
             return ZipOf({{"caf\xE9", Text}});
         },
         "not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto zip = c.make();
        try {
            const ZipArchive archive = Open(zip);
            // Reading belongs inside the try, since faults in the data itself, such as a wrong
            // CRC, need the contents to be inflated. An exception of another type is not caught
            // and fails the test.
            for (const auto& file : archive.Files()) archive.Read(file);
            ADD_FAILURE() << "read";
        } catch (const BundleError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.refusal));
        }
    }
}

TEST(Crc32Test, GivesTheCheckValueOfZipAndCarriesOnOverPieces) {
    const auto digits = Bytes("123456789");
    EXPECT_EQ(Crc32(digits), 0xCBF43926u);
    // The CRC of the first four digits is passed in as the start for the other five, and must give
    // the same value as one pass over all nine.
    EXPECT_EQ(Crc32(std::span(digits).subspan(4), Crc32(std::span(digits).first(4))), 0xCBF43926u);
    EXPECT_EQ(Crc32({}), 0u);
}

TEST(BundleListingTest, HoldsAtMost65536FilesAndTwoGibibytes) {
    std::vector<BundleEntry> entries;
    // Different names of one byte each, so the count is the only limit reached.
    for (std::size_t i = 0; i < LargestEntryCount; ++i) entries.push_back({std::to_string(i), 1});
    EXPECT_NO_THROW(CheckBundleListing(entries));
    entries.push_back({"one more", 1});
    EXPECT_THROW(CheckBundleListing(entries), BundleError);

    // The limit applies to the sum of the sizes: one byte less than the limit plus one byte is
    // still allowed, and one byte more is not.
    const std::vector<BundleEntry> exactly = {{"a", LargestContentSize - 1}, {"b", 1}};
    EXPECT_NO_THROW(CheckBundleListing(exactly));
    const std::vector<BundleEntry> past = {{"a", LargestContentSize}, {"b", 1}};
    EXPECT_THROW(CheckBundleListing(past), BundleError);
}

TEST(EntryNameTest, TakesNamesThatStayInsideOnEverySystemAndNoOthers) {
    // Several names sit close to a rule: console.txt merely begins like the device con, and COM10
    // has a digit too many for a port, while nul.txt is refused by the part before its dot.
    const struct {
        const char* name;
        bool taken;
    } cases[] = {
        {"game.swf", true},
        {"levels/level2.swf", true},
        {"Musik/Überraschung.mp3", true},
        {"a b/c-d_e.f~g", true},
        {"...hidden", true},
        {"console.txt", true},
        {"COM10", true},
        {"", false},
        {"/game.swf", false},
        {"a//b", false},
        {"a/", false},
        {"./a", false},
        {"a/../b", false},
        {"..", false},
        {"a\\b", false},
        {"C:a", false},
        {"a:stream", false},
        {"a\tb", false},
        {"a?b", false},
        {"a*b", false},
        {"a<b", false},
        {"a|b", false},
        {"a\"b", false},
        {"trailing.", false},
        {"trailing ", false},
        {"NUL", false},
        {"nul.txt", false},
        {"lpt1.swf", false},
        {"Com3", false},
        {"\xC0\xAF", false},      // an overlong "/"
        {"\xED\xA0\x80", false},  // a surrogate
        {"\xFF", false},
    };
    for (const auto& c : cases) {
        // EntryNameProblem returns the reason for a refusal, so an empty result means that the
        // name is taken.
        EXPECT_EQ(!EntryNameProblem(c.name).has_value(), c.taken) << c.name;
    }
    // A single part may have 255 characters, not 256.
    EXPECT_TRUE(EntryNameProblem(std::string(256, 'a')).has_value());
    EXPECT_FALSE(EntryNameProblem(std::string(255, 'a')).has_value());
    EXPECT_TRUE(EntryNameProblem(std::string(1025, 'a').replace(200, 1, "/")).has_value());
}

TEST(EntryNameTest, FoldsLettersAsWindowsComparesNames) {
    EXPECT_EQ(FoldedEntryName("Levels/LEVEL2.swf"), "levels/level2.swf");
    EXPECT_EQ(FoldedEntryName("\xC3\x9C"), "\xC3\xBC");  // Ü, ü
    EXPECT_EQ(FoldedEntryName("\xC5\x81"), "\xC5\x82");  // Ł, ł
    EXPECT_EQ(FoldedEntryName("\xCE\xA3"), "\xCF\x83");  // Σ, σ
    EXPECT_EQ(FoldedEntryName("\xD0\x81"), "\xD1\x91");  // Ё, ё
    // The multiplication sign lies among capitals whose small letters are 0x20 higher. Shifting
    // the whole range would turn it into the division sign, U+00F7.
    EXPECT_EQ(FoldedEntryName("\xC3\x97"), "\xC3\x97");  // × has no small form
}

}  // namespace
}  // namespace vorlenta
