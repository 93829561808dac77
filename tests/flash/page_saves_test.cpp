/*
 * Drives PageSaves through a RuffleControl as a page would: messages go in by Receive and scripts
 * come out at a fake engine. Where the disk matters, a second SavesStore reads the file back.
 * Tests that use the saves call KeepSavesIn before the page's "ready", because the hand-over is
 * the first script that a ready page gets.
 */
#include "flash/ruffle/page_saves.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "flash/ruffle/ruffle_control.hpp"
#include "test_files.hpp"

namespace vorlenta {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Pair;

// Restarting does nothing here; a test plays the new page by sending its "ready" itself.
class FakeEngine final : public PageEngine {
public:
    void RunScript(const std::string& script) override { scripts.push_back(script); }
    void RestartPage() override {}
    void FocusView() override {}

    std::vector<std::string> scripts;
};

// A control whose saves live in a scratch folder, with a cap of 64 bytes: the file's 16 bytes of
// framing, and 8 for each entry's lengths besides its bytes.
class PageSavesTest : public testing::Test {
protected:
    // A "ready" that comes while no engine is attached does not count, so the engine has to be
    // there first.
    PageSavesTest() { control.Attach(engine); }

    NativePath File() const { return (folder / "Nabrix_Game.saves").native(); }
    void Ready() { control.Receive("ready"); }

    test::TempDir folder;
    FakeEngine engine;
    // The order of these members matters: File() reads folder, and saves is built from *store.
    std::optional<SavesStore> store{std::in_place, File(), 64};
    PageSaves saves{*store};
    RuffleControl control{std::nullopt};
};

// The movie must find its saves on the page as it starts, so they come first, on every page.
TEST_F(PageSavesTest, TheSavesReachThePageBeforeTheMovie) {
    ASSERT_TRUE(store->Set("vorlenta/movie.swf/save", "AA=="));
    control.KeepSavesIn(saves);
    control.SetMovie("/tmp/Nabrix_Game.swf");
    Ready();
    EXPECT_THAT(engine.scripts,
                ElementsAre("vorlentaSaves.handOver(64, [\"vorlenta%2Fmovie.swf%2Fsave\", "
                            "\"AA%3D%3D\"])",
                            "vorlenta.load(\"content/movie.swf?load=1\")"));

    engine.scripts.clear();
    // The key decodes to four bytes, so this entry takes 8 + 4 + 1 = 13 bytes. The first one
    // brought the file to 16 + 8 + 23 + 4 = 51, and both together fill the cap of 64 exactly.
    control.Receive("save-set k%20%22%5C v");
    control.RestartPage();
    control.Receive("ready");
    EXPECT_THAT(engine.scripts, ElementsAre("vorlentaSaves.handOver(64, [\"k%20%22%5C\", \"v\", "
                                            "\"vorlenta%2Fmovie.swf%2Fsave\", \"AA%3D%3D\"])",
                                            "vorlenta.load(\"content/movie.swf?load=2\")"));
}

TEST_F(PageSavesTest, ThePagesChangesAreWritten) {
    control.KeepSavesIn(saves);
    Ready();
    control.Receive("save-set a%C3%A9 1");
    control.Receive("save-set b 2");
    control.Receive("save-set b 3");
    control.Receive("save-remove a%C3%A9");
    EXPECT_THAT(SavesStore(File()).Entries(), ElementsAre(Pair("b", "3")));
    control.Receive("save-clear");
    EXPECT_THAT(SavesStore(File()).Entries(), IsEmpty());
}

// What the page cannot have sent, and what the cap does not allow, changes nothing.
TEST_F(PageSavesTest, AChangeTheStoreCannotTakeChangesNothing) {
    control.KeepSavesIn(saves);
    Ready();
    control.Receive("save-set kept 1");
    // The long value fails by the cap: 16 + 13 for "kept" + 8 + 3 + 40 = 80 bytes, over 64. The
    // others have a missing or extra part, a cut escape, or no bare space after a known word.
    for (const char* message :
         {"save-set kept", "save-set kept%2 2", "save-set kept 2 3", "save-remove kept%",
          "save-set key 1234567890123456789012345678901234567890", "save-clearing",
          "save-set%20kept 4"}) {
        control.Receive(message);
        EXPECT_THAT(SavesStore(File()).Entries(), ElementsAre(Pair("kept", "1"))) << message;
    }
}

TEST_F(PageSavesTest, AFailedWriteIsToldOnceUntilOneSucceeds) {
    std::vector<std::string> told;
    saves.OnWriteFailed([&told](const std::string& message) { told.push_back(message); });
    control.KeepSavesIn(saves);
    Ready();
    std::filesystem::create_directory(folder / "Nabrix_Game.saves.blocked");
    // emplace builds the new store in the optional's own storage, so *store keeps the address it
    // had when saves was built.
    store.emplace((folder / "Nabrix_Game.saves.blocked" / "in" / "the" / "way").native(), 64);
    // A file where a folder goes.
    test::WriteBytes(folder / "Nabrix_Game.saves.blocked" / "in", test::Bytes("x"));
    control.Receive("save-set a 1");
    control.Receive("save-set a 2");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(told[0], HasSubstr("cannot write"));
}

TEST_F(PageSavesTest, WithoutSavesThePageGetsNone) {
    control.SetMovie("/tmp/Nabrix_Game.swf");
    Ready();
    control.Receive("save-set a 1");
    EXPECT_THAT(engine.scripts, ElementsAre("vorlenta.load(\"content/movie.swf?load=1\")"));
    EXPECT_FALSE(std::filesystem::exists(File()));
}

}  // namespace
}  // namespace vorlenta
