// Writes the fuzzers' seeds: movies of every kind, alone and appended to a stub, trailers at the
// edges of their sound range, and player files signed after packing.
#include <iostream>
#include <string>

#include "support/pe_fixture.hpp"
#include "support/player_file.hpp"
#include "support/swf_writer.hpp"
#include "support/test_files.hpp"

using namespace vorlenta;
using test::PlayerFile;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_seeds FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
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
    }
    return 0;
}
