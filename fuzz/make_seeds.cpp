// Writes the fuzzers' seeds, a folder for each kind of input. player: movies of every kind, alone
// and appended to a stub, trailers at the edges of their sound range, and player files signed
// after packing. build: stubs, bare or signed Windows ones, each with a movie, as
// pack_build_fuzzer takes them. page: requests of the page's files, the movie and what must be
// refused. bundle: the page's bundle. content: what a player file carries before its movie.
// resources: a Windows program with resources and icon files, as pack_resources_fuzzer takes them.
#include <array>
#include <cstdint>
#include <iostream>
#include <string>

#include "byte_fields.hpp"
#include "icon_file.hpp"
#include "movie/player_file_items.hpp"
#include "movie/stub_marker.hpp"
#include "page_bundle_writer.hpp"
#include "resource_tree.hpp"
#include "support/bundled_player_file.hpp"
#include "support/pe_fixture.hpp"
#include "support/player_file.hpp"
#include "support/swf_writer.hpp"
#include "support/test_files.hpp"
#include "version_info.hpp"

using namespace vorlenta;
using test::PlayerFile;
using namespace std::string_view_literals;

namespace {

// pack_build_fuzzer's input: flags (bit 0: the stubs' marker after the stub), the stub's length
// in 16 bits, the stub, the movie.
std::vector<std::byte> BuildInput(bool marked, std::span<const std::byte> stub,
                                  std::span<const std::byte> movie) {
    const auto length = static_cast<std::uint16_t>(stub.size());
    const std::byte lead[] = {std::byte{marked}, static_cast<std::byte>(length & 0xFF),
                              static_cast<std::byte>(length >> 8)};
    return test::Concat({lead, stub, movie});
}

// A 16-pixel icon image in 32-bit colour: its BITMAPINFOHEADER, the pixels, the mask.
std::vector<std::byte> IconBitmap() {
    std::vector<std::byte> bitmap(40 + 16 * 16 * 4 + 16 * 4);
    pack::Put32(bitmap, 0, 40);
    pack::Put32(bitmap, 4, 16);
    pack::Put32(bitmap, 8, 32);
    pack::Put16(bitmap, 12, 1);
    pack::Put16(bitmap, 14, 32);
    return bitmap;
}

pack::VersionBlock Text(std::u16string key, std::u16string_view value) {
    pack::VersionBlock block{
        std::move(key), true, std::vector<std::byte>(2 * value.size() + 2), {}};
    for (std::size_t i = 0; i < value.size(); ++i) pack::Put16(block.value, 2 * i, value[i]);
    return block;
}

// A PE32 program whose one section holds its resources, of the kinds the stubs carry: an icon
// group with its icon, and a version resource.
std::vector<std::byte> ProgramWithResources() {
    std::vector<std::byte> fixed(52);
    pack::Put32(fixed, 0, 0xFEEF04BD);
    pack::Put32(fixed, 4, 0x10000);
    const pack::VersionBlock version{
        u"VS_VERSION_INFO",
        false,
        fixed,
        {{u"StringFileInfo",
          true,
          {},
          {{u"040904B0",
            true,
            {},
            {Text(u"Comments", u"Vorlenta movie player"), Text(u"FileDescription", u"Vorlenta")}}}},
         {u"VarFileInfo",
          true,
          {},
          {{u"Translation", false, test::Bytes("\x09\x04\xb0\x04"), {}}}}}};
    const pack::IconImage icon{16, 16, 0, 1, 32, IconBitmap()};
    constexpr std::uint32_t Rva = 0x1000;
    constexpr std::uint16_t English = 0x409;
    const auto section = pack::WriteResourceTree(
        {{{{}, pack::IconType}, {{}, 1}, English, icon.data},
         {{{}, pack::IconGroupType}, {{}, 1}, English, pack::IconGroup({icon}, 1)},
         {{{}, pack::VersionType}, {{}, 1}, English, pack::WriteVersionBlocks(version)}},
        Rva);
    constexpr std::size_t HeadersSize = 0x200;
    std::vector<std::byte> program(HeadersSize);
    program[0] = std::byte{'M'};
    program[1] = std::byte{'Z'};
    pack::Put32(program, 0x3C, 0x40);
    program[0x40] = std::byte{'P'};
    program[0x41] = std::byte{'E'};
    pack::Put16(program, 0x44, 0x14C);  // i386
    pack::Put16(program, 0x46, 1);      // one section
    pack::Put16(program, 0x54, 0xE0);   // the optional header's size
    pack::Put16(program, 0x56, 0x102);  // an executable for 32-bit machines
    constexpr std::size_t Optional = 0x58;
    const auto rawSize = static_cast<std::uint32_t>((section.size() + 0x1FF) & ~0x1FFu);
    pack::Put16(program, Optional, 0x10B);
    pack::Put32(program, Optional + 8, rawSize);  // SizeOfInitializedData
    pack::Put32(program, Optional + 32, 0x1000);  // SectionAlignment
    pack::Put32(program, Optional + 36, 0x200);   // FileAlignment
    pack::Put32(program, Optional + 56,
                static_cast<std::uint32_t>(Rva + ((section.size() + 0xFFF) & ~0xFFFu)));
    pack::Put32(program, Optional + 60, HeadersSize);
    pack::Put16(program, Optional + 68, 2);  // a GUI program
    pack::Put32(program, Optional + 92, 16);
    pack::Put32(program, Optional + 96 + 16, Rva);
    pack::Put32(program, Optional + 96 + 20, static_cast<std::uint32_t>(section.size()));
    constexpr std::size_t Section = Optional + 0xE0;
    for (std::size_t i = 0; i < 5; ++i) program[Section + i] = std::byte(".rsrc"[i]);
    pack::Put32(program, Section + 8, static_cast<std::uint32_t>(section.size()));
    pack::Put32(program, Section + 12, Rva);
    pack::Put32(program, Section + 16, rawSize);
    pack::Put32(program, Section + 20, HeadersSize);
    pack::Put32(program, Section + 36, 0x40000040);  // initialized data, readable
    program.insert(program.end(), section.begin(), section.end());
    pack::PadTo(program, 0x200);
    return program;
}

// pack_resources_fuzzer's input: byte 0 even for a program, odd for an icon file.
void WriteResourceSeeds(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    test::WriteBytes(folder / "program.bin",
                     test::Concat({test::Bytes("\0"sv), ProgramWithResources()}));
    const auto bitmap = IconBitmap();
    std::vector<std::byte> ico(6 + 16);
    pack::Put16(ico, 2, 1);
    pack::Put16(ico, 4, 1);
    ico[6] = ico[7] = std::byte{16};
    pack::Put16(ico, 10, 1);
    pack::Put16(ico, 12, 32);
    pack::Put32(ico, 14, static_cast<std::uint32_t>(bitmap.size()));
    pack::Put32(ico, 18, 22);
    test::WriteBytes(folder / "icon.bin", test::Concat({test::Bytes("\1"sv), ico, bitmap}));
}

void WritePageSeeds(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    // Byte 0: method (bits 0-2; 0 is GET, 1 HEAD), start (bits 3-4; 0 the origin, 1 nothing),
    // movie (bits 5-6; 0 there, 1 none, 2 unreadable).
    const std::pair<std::uint8_t, std::string_view> requests[] = {
        {0x00, "/index.html"},
        {0x00, "/movie.swf"},
        {0x00, "/movie.swf?reload=2#start"},
        {0x20, "/movie.swf"},
        {0x40, "/movie.swf"},
        {0x01, "/index.html"},
        {0x00, "/ruffle/core.ruffle.0.wasm"},
        {0x00, "/ruffle/../index.html"},
        {0x00, "/%2e%2e/%2e%2e/etc/passwd"},
        {0x00, "/index.html%00.js"},
        {0x00, "//index.html"},
        {0x00, "/"},
        {0x08, "javascript:alert(1)"},
        {0x08, "file:///etc/passwd"},
        {0x10, "/index.html"},
        {0x18, "/index.html"},
    };
    int count = 0;
    for (const auto& [lead, rest] : requests) {
        test::WriteBytes(folder / ("request-" + std::to_string(count++)),
                         test::Concat({std::array{std::byte{lead}}, test::Bytes(rest)}));
    }
}

}  // namespace

// The items of player files: a bundle of stored and deflated files beside its settings, and the
// settings alone.
void WriteContentSeeds(const std::filesystem::path& folder) {
    using Files = std::vector<std::pair<std::string, std::vector<std::byte>>>;
    std::filesystem::create_directories(folder);
    const PackedSettings settings{"main.swf", false, {{{"level", "2"}}, {{"quality", "low"}}}};
    Files files;
    files.emplace_back("ruffle-bundle.toml",
                       test::Bytes("[bundle]\nname = \"Game\"\nurl = \"file:///main.swf\"\n"));
    files.emplace_back("content/data.txt", test::Bytes("score=10&name=Ann"));
    files.emplace_back("content/levels/level2.swf",
                       test::MinimalMovie({0, 2000, 0, 2000}, test::Compression::None));
    files.emplace_back("content/music.mp3", std::vector<std::byte>(3000, std::byte{0x55}));
    const std::vector<std::byte> zip = test::ZipOf(files);
    const std::string bundleKind(BundleItemKind);
    const std::string settingsKind(SettingsItemKind);
    Files bundle;
    bundle.emplace_back(bundleKind, zip);
    bundle.emplace_back(settingsKind, EncodePackedSettings(settings));
    test::WriteBytes(folder / "bundle.bin", test::ItemArea(bundle));
    bundle.insert(bundle.begin(), {"ICON", test::Bytes("an icon")});
    test::WriteBytes(folder / "unknown-item.bin", test::ItemArea(bundle));
    Files beside;
    beside.emplace_back(settingsKind, EncodePackedSettings({"", true, {}}));
    test::WriteBytes(folder / "files-beside.bin", test::ItemArea(beside));
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_seeds FOLDER\n";
        return 2;
    }
    const std::filesystem::path seeds = argv[1];
    const std::filesystem::path folder = seeds / "player";
    const std::filesystem::path builds = seeds / "build";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(builds);
    const auto marker = StubMarker();
    const test::Compression kinds[] = {test::Compression::None, test::Compression::Zlib,
                                       test::Compression::Lzma};
    const test::Rect rects[] = {{0, 16000, 0, 12000}, {-100, 900, 5, -5}, {0, 0, 0, 0}};
    int count = 0;
    for (const auto kind : kinds) {
        for (const auto& rect : rects) {
            const auto movie = test::MinimalMovie(rect, kind);
            test::WriteBytes(folder / ("movie-" + std::to_string(count) + ".swf"), movie);
            test::WriteBytes(folder / ("player-" + std::to_string(count) + ".bin"),
                             PlayerFile(movie));
            test::WriteBytes(builds / ("bare-stub-" + std::to_string(count) + ".bin"),
                             BuildInput(true,
                                        test::Bytes("\x7f"
                                                    "ELF a stub "),
                                        movie));
            ++count;
        }
    }
    test::WriteBytes(folder / "smallest-player.bin", PlayerFile(test::Bytes("F")));
    test::WriteBytes(folder / "marker-only.bin", test::Bytes("QZMK"));
    const auto movie = test::MinimalMovie(rects[0], test::Compression::Zlib);
    for (const auto kind : {test::PeKind::Pe32, test::PeKind::Pe32Plus}) {
        const std::string name = kind == test::PeKind::Pe32 ? "pe32" : "pe32plus";
        // Each a different length, so that different padding aligns the table.
        const auto stub = test::PeFile(kind, test::Bytes(name));
        test::WriteBytes(folder / ("signed-player-" + name + ".bin"),
                         test::Signed(kind, PlayerFile(stub, movie)));
        test::WriteBytes(folder / ("signed-stub-" + name + ".bin"), test::Signed(kind, stub));
        const auto windowsStub = test::PeFile(kind, marker);
        test::WriteBytes(builds / ("windows-stub-" + name + ".bin"),
                         BuildInput(false, windowsStub, movie));
        test::WriteBytes(builds / ("signed-windows-stub-" + name + ".bin"),
                         BuildInput(false, test::Signed(kind, windowsStub), movie));
        test::WriteBytes(builds / ("windows-player-" + name + ".bin"),
                         BuildInput(false, PlayerFile(windowsStub, movie), movie));
    }
    WritePageSeeds(seeds / "page");
    WriteContentSeeds(seeds / "content");
    WriteResourceSeeds(seeds / "resources");
    std::filesystem::create_directories(seeds / "bundle");
    test::WriteBytes(seeds / "bundle" / "sample-page.bin",
                     fuzz::PageBundleBytes(fuzz::SamplePage()));
    return 0;
}
