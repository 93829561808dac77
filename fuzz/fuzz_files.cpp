/*
 * Gives fuzz targets a temporary folder and whole-file reads and writes. The first call of Scratch
 * makes the folder, later calls share it, and normal exit removes it. A file that cannot be opened
 * aborts the process.
 */
#include "fuzz_files.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace vorlenta::fuzz {

ScratchFolder::ScratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vorlenta-fuzz-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so pattern must be a mutable
    // string.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

const ScratchFolder& Scratch() {
    static const ScratchFolder folder;
    return folder;
}

// A fuzz target that cannot set up its files has found nothing: it stops at once.
void WriteFile(const std::filesystem::path& path, std::span<const std::byte> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open or write only marks the stream, so this check after flushing catches both.
    if (!out.flush()) std::abort();
}

std::vector<std::byte> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) std::abort();
    const std::vector<char> chars((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    const auto bytes = std::as_bytes(std::span(chars));
    return {bytes.begin(), bytes.end()};
}

std::size_t NamesIn(const std::filesystem::path& folder) {
    const std::filesystem::directory_iterator names(folder);
    return static_cast<std::size_t>(std::distance(begin(names), end(names)));
}

}  // namespace vorlenta::fuzz
