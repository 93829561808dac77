#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <vector>

namespace vorlenta::fuzz {

// A folder of the fuzz run's own, made once and removed with everything in it when the run ends.
struct ScratchFolder {
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path path;
};

const ScratchFolder& Scratch();

void WriteFile(const std::filesystem::path& path, std::span<const std::byte> bytes);
std::vector<std::byte> ReadFile(const std::filesystem::path& path);

// How many names the folder holds.
std::size_t NamesIn(const std::filesystem::path& folder);

}  // namespace vorlenta::fuzz
