/*
 * Tests how a movie's saves are kept. EncodeSaves turns the entries into bytes, and DecodeSaves
 * gives them back, or nullopt if the bytes are damaged. SavesStore holds the entries and writes
 * them to one file on a change, so the tests change one store and open another on the same path to
 * see what reached the disk. A file that is damaged or too large is moved aside and the store
 * starts empty, while a path that cannot be written throws Failure.
 */
#include "movie/saves_store.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "movie/failure.hpp"
#include "movie/saves_file.hpp"
#include "test_files.hpp"

namespace vorlenta {
namespace {

using test::Bytes;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Pair;
using testing::StartsWith;

TEST(SavesFileTest, EntriesReadBackAsWritten) {
    // The empty key and value and the zero byte inside a value show that lengths mark where the
    // strings end, not terminators. The explicit 6 keeps the characters after the zero.
    const SavedEntries entries{{"vorlenta/movie.swf/save", "AAECAw=="},
                               {"", ""},
                               {"k\xC3\xA9y with spaces", std::string("va\0lue", 6)}};
    EXPECT_EQ(DecodeSaves(EncodeSaves(entries)), entries);
    // No entries make a valid file, which must not be confused with the nullopt of a damaged one.
    EXPECT_EQ(DecodeSaves(EncodeSaves({})), SavedEntries{});
}

// Any change to a written file is found: its checksum, a length, the framing, the end.
TEST(SavesFileTest, DamageIsFound) {
    const std::vector<std::byte> good = EncodeSaves({{"key", "value"}, {"other", "more"}});
    for (std::size_t at = 0; at < good.size(); ++at) {
        std::vector<std::byte> damaged = good;
        // Flips a single bit, the smallest change a byte can have.
        damaged[at] ^= std::byte{0x01};
        EXPECT_EQ(DecodeSaves(damaged), std::nullopt) << "byte " << at;
    }
    for (std::size_t length = 0; length < good.size(); ++length) {
        EXPECT_EQ(DecodeSaves(std::span(good).first(length)), std::nullopt) << length << " bytes";
    }
    EXPECT_EQ(DecodeSaves(Bytes("VSAV")), std::nullopt);
}

class SavesStoreTest : public testing::Test {
protected:
    // Lies in a folder that does not exist at first, so the store has to make that as well.
    NativePath File() const { return (folder / "vorlenta" / "Nabrix_Game.saves").native(); }

    TempDir folder;
};

TEST_F(SavesStoreTest, NoFileIsNoSavesAndNothingIsMadeUntilAChange) {
    SavesStore store(File());
    EXPECT_THAT(store.Entries(), IsEmpty());
    EXPECT_EQ(store.SetAside(), std::nullopt);
    EXPECT_THAT(folder.Names(), IsEmpty());

    // Only the first change makes the folder and the file, and both are open to their owner alone.
    ASSERT_TRUE(store.Set("a", "1"));
    struct stat status {};
    ASSERT_EQ(::stat((folder / "vorlenta").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(File().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// What a player saved, the next one finds: each change is in the file when it returns.
TEST_F(SavesStoreTest, ChangesReachTheNextStart) {
    {
        SavesStore store(File());
        ASSERT_TRUE(store.Set("a", "1"));
        ASSERT_TRUE(store.Set("b", "2"));
        // Setting a key again replaces its value, and removing a key that was never saved is no
        // error.
        ASSERT_TRUE(store.Set("a", "3"));
        store.Remove("b");
        store.Remove("never saved");
    }
    SavesStore next(File());
    EXPECT_THAT(next.Entries(), ElementsAre(Pair("a", "3")));
    next.Clear();
    EXPECT_THAT(SavesStore(File()).Entries(), IsEmpty());
    // No other file may be left over from the writes.
    EXPECT_THAT(test::NamesIn(folder / "vorlenta"), ElementsAre("Nabrix_Game.saves"));
}

// Two players of one game at once: each writes what it holds, and the last change wins whole.
TEST_F(SavesStoreTest, TheLastWriterWins) {
    // Both stores open before either writes, so the second knows nothing of level 4 when it saves
    // level 2 over it.
    SavesStore first(File());
    SavesStore second(File());
    ASSERT_TRUE(first.Set("level", "4"));
    ASSERT_TRUE(second.Set("level", "2"));
    EXPECT_THAT(SavesStore(File()).Entries(), ElementsAre(Pair("level", "2")));
}

// 16 bytes of framing, 8 for each entry's lengths, and the entry's bytes.
TEST_F(SavesStoreTest, PastTheCapNothingChanges) {
    SavesStore store(File(), 16 + 8 + 10);
    // Fills the cap exactly: 3 bytes of key and 7 of value make the 10, and 16 + 8 + 10 = 34.
    ASSERT_TRUE(store.Set("key", "1234567"));
    EXPECT_EQ(store.Size(), 34u);
    // One more byte would make 35, and a second entry, even with an empty value, 34 + 8 + 1 = 43.
    // A value of the old length still fits, because the one it replaces no longer counts.
    EXPECT_FALSE(store.Set("key", "12345678"));
    EXPECT_FALSE(store.Set("k", ""));
    EXPECT_TRUE(store.Set("key", "7654321"));
    EXPECT_THAT(SavesStore(File()).Entries(), ElementsAre(Pair("key", "7654321")));
    store.Remove("key");
    EXPECT_TRUE(store.Set("k", "12345678"));
}

struct DamagedCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::vector<std::byte> bytes;
};

class DamagedSavesTest : public SavesStoreTest, public testing::WithParamInterface<DamagedCase> {};

// Set aside under a new name beside it, never deleted; the movie starts without saves.
TEST_P(DamagedSavesTest, IsSetAsideAndTheStoreStartsEmpty) {
    std::filesystem::create_directories(folder / "vorlenta");
    WriteBytes(File(), GetParam().bytes);

    // The cap matters to the last case alone: its bytes are a valid file, but 16 + 8 + 3 + 2000 =
    // 2027 of them are more than 1024.
    SavesStore store(File(), 1024);

    EXPECT_THAT(store.Entries(), IsEmpty());
    ASSERT_TRUE(store.SetAside().has_value());
    EXPECT_THAT(*store.SetAside(), StartsWith(File() + ".damaged-"));
    EXPECT_EQ(ReadBytes(*store.SetAside()), GetParam().bytes);
    EXPECT_FALSE(std::filesystem::exists(File()));
    // The damaged file has left its old name free, so the store can be written as usual.
    ASSERT_TRUE(store.Set("a", "1"));
    EXPECT_THAT(SavesStore(File()).Entries(), ElementsAre(Pair("a", "1")));
}

std::vector<std::byte> Flipped(std::vector<std::byte> bytes, std::size_t at) {
    bytes[at] ^= std::byte{0x40};
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedSavesTest,
    testing::Values(DamagedCase{"empty", {}},
                    DamagedCase{"other_bytes", Bytes("not saves at all, but long enough")},
                    DamagedCase{"a_changed_byte", Flipped(EncodeSaves({{"key", "value"}}), 14)},
                    DamagedCase{"cut_short",
                                [] {
                                    std::vector<std::byte> bytes = EncodeSaves({{"key", "value"}});
                                    bytes.resize(bytes.size() - 3);
                                    return bytes;
                                }()},
                    DamagedCase{"larger_than_the_cap",
                                EncodeSaves({{"key", std::string(2000, 'x')}})}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

TEST_F(SavesStoreTest, AFolderInTheWayIsAnErrorNamingIt) {
    std::filesystem::create_directories(folder / "vorlenta");
    WriteBytes(folder / "vorlenta" / "x", Bytes(""));
    // Opening the store does not throw, though x is a plain file where a folder is needed. The
    // error comes with the first change.
    SavesStore store((folder / "vorlenta" / "x" / "Nabrix_Game.saves").native());
    try {
        store.Set("a", "1");
        FAIL() << "a file where the folder goes was written through";
    } catch (const Failure& error) {
        EXPECT_THAT(error.what(), HasSubstr("cannot write"));
        EXPECT_THAT(error.what(), HasSubstr("vorlenta/x"));
    }
    // An entry that could not be written is not kept in memory either, so the store never shows a
    // save the disk lacks.
    EXPECT_THAT(store.Entries(), IsEmpty());
}

TEST(SavesFileNameTest, AnyBaseNameGivesAFileName) {
    EXPECT_EQ(SavesFileName("Holiday"), "Nabrix_Holiday.saves");
    EXPECT_EQ(SavesFileName(""), "Nabrix_.saves");
    EXPECT_EQ(SavesFileName("CON"), "Nabrix_CON.saves");
    // Behind the prefix the two dots are plain characters and no way to the parent folder, just as
    // CON is no longer a device name on Windows.
    EXPECT_EQ(SavesFileName(".."), "Nabrix_...saves");
}

}  // namespace
}  // namespace vorlenta
