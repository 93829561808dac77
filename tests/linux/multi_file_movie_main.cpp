// Writes the multi-file game (support/multi_file_movie.hpp) into FOLDER: main.swf and the files
// it loads, each at its place below FOLDER.
//
// usage: multi_file_movie FOLDER
#include <cstdio>
#include <filesystem>

#include "multi_file_movie.hpp"
#include "test_files.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    for (const auto& [path, bytes] : vorlenta::test::MakeMultiFileMovie().files) {
        const std::filesystem::path file = folder / path;
        std::filesystem::create_directories(file.parent_path());
        vorlenta::test::WriteBytes(file, bytes);
    }
    return 0;
}
