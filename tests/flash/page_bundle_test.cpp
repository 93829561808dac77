#include "flash/ruffle/page_bundle.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "movie/failure.hpp"
#include "support/test_files.hpp"

namespace vorlenta {
namespace {

using test::Bytes;
using test::ReadBytes;
using testing::ElementsAre;

struct File {
    std::string path;
    std::vector<std::byte> data;
    bool compress = true;
};

void Put(std::vector<std::byte>& out, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(std::byte((value >> (8 * i)) & 0xFF));
}

// A bundle laid out as make_page_bundle.py writes one.
std::vector<std::byte> Bundle(const std::vector<File>& files) {
    std::vector<std::byte> table = Bytes("VPB1");
    std::vector<std::byte> blobs;
    Put(table, static_cast<std::uint32_t>(files.size()), 4);
    for (const File& file : files) {
        std::vector<std::byte> stored = file.data;
        if (file.compress) {
            uLongf length = compressBound(static_cast<uLong>(file.data.size()));
            stored.resize(length);
            compress2(reinterpret_cast<Bytef*>(stored.data()), &length,
                      reinterpret_cast<const Bytef*>(file.data.data()),
                      static_cast<uLong>(file.data.size()), 9);
            stored.resize(length);
        }
        Put(table, static_cast<std::uint32_t>(file.path.size()), 2);
        const std::vector<std::byte> path = Bytes(file.path);
        table.insert(table.end(), path.begin(), path.end());
        Put(table, static_cast<std::uint32_t>(file.data.size()), 4);
        Put(table, static_cast<std::uint32_t>(stored.size()), 4);
        Put(table, file.compress ? 1 : 0, 1);
        blobs.insert(blobs.end(), stored.begin(), stored.end());
    }
    table.insert(table.end(), blobs.begin(), blobs.end());
    return table;
}

TEST(PageBundleTest, GivesEachFileInflatedOrAsStoredAndNothingElse) {
    const std::vector<std::byte> page = Bytes(std::string(5000, 'p') + "<html>");
    const std::vector<std::byte> script = Bytes("\"use strict\";");
    const std::vector<std::byte> bytes =
        Bundle({{"/index.html", page}, {"/ruffle/ruffle.js", script, false}});
    const PageBundle bundle(bytes);

    EXPECT_THAT(bundle.Paths(), ElementsAre("/index.html", "/ruffle/ruffle.js"));
    EXPECT_EQ(bundle.Find("/index.html"), page);
    EXPECT_EQ(bundle.Find("/ruffle/ruffle.js"), script);
    EXPECT_EQ(bundle.Find("/player.js"), std::nullopt);
    EXPECT_EQ(bundle.Find("index.html"), std::nullopt);
}

TEST(PageBundleTest, RefusesADamagedBundle) {
    const std::vector<std::byte> good = Bundle({{"/index.html", Bytes("<html></html>")}});
    // The one file's entry: path length at 8, path at 10, size at 21, stored size at 25, method
    // at 29; its bytes from 30.
    auto changed = [](std::vector<std::byte> bytes, std::size_t at, std::byte value) {
        bytes[at] = value;
        return bytes;
    };
    const std::vector<std::byte> storedAsIs = Bundle({{"/a.js", Bytes("abc"), false}});
    const std::vector<std::vector<std::byte>> damaged = {
        {},
        Bytes("VPB1"),
        changed(good, 0, std::byte{'X'}),
        changed(good, 4, std::byte{2}),      // two files, one entry
        changed(good, 8, std::byte{200}),    // a path that runs past the end
        changed(good, 25, std::byte{0xFF}),  // stored bytes that run past the end
        changed(good, 29, std::byte{7}),     // no such method
        std::vector<std::byte>(good.begin(), good.end() - 1),
        test::Concat({good, Bytes("x")}),  // bytes that belong to no file
        Bundle({{"/a.js", Bytes("1")}, {"/a.js", Bytes("2")}}),
        changed(storedAsIs, 15, std::byte{4}),  // stored as is, in fewer bytes than its size
        changed(good, 24, std::byte{0xFF}),     // 4 GB said to inflate from a few bytes
    };
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        EXPECT_THROW(PageBundle{damaged[i]}, Failure) << "case " << i;
    }
}

TEST(PageBundleTest, AFileThatDoesNotInflateToItsSizeIsDamaged) {
    // 300 bytes, said to be 301.
    std::vector<std::byte> bytes = Bundle({{"/index.html", Bytes(std::string(300, 'a'))}});
    bytes[21] = std::byte{0x2D};
    const PageBundle bundle(bytes);
    EXPECT_THROW(bundle.Find("/index.html"), Failure);
}

// The bundle the build makes: every listed file, byte for byte, and of Ruffle's two engine builds
// only one.
TEST(PageBundleTest, TheBuiltBundleCarriesThePageAndOneRuffleBuild) {
    const std::vector<std::byte> bytes = ReadBytes(VORLENTA_PAGE_BUNDLE);
    const PageBundle bundle(bytes);
    const std::filesystem::path web = VORLENTA_WEB_SOURCE_DIR;
    const std::filesystem::path ruffle = VORLENTA_RUFFLE_DIR;
    for (const char* name : {"index.html", "player.js", "player.css"}) {
        EXPECT_EQ(bundle.Find(std::string("/") + name), ReadBytes(web / name)) << name;
    }
    int scripts = 0;
    int engines = 0;
    for (const std::string_view path : bundle.Paths()) {
        if (!path.starts_with("/ruffle/")) continue;
        const std::string name(path.substr(8));
        EXPECT_EQ(bundle.Find(path), ReadBytes(ruffle / name)) << name;
        scripts += name.starts_with("core.ruffle.") ? 1 : 0;
        engines += name.ends_with(".wasm") ? 1 : 0;
    }
    EXPECT_TRUE(bundle.Find("/ruffle/ruffle.js").has_value());
    EXPECT_EQ(scripts, 1);
    EXPECT_EQ(engines, 1);
}

}  // namespace
}  // namespace vorlenta
