#pragma once

#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace vorlenta::test {

std::vector<std::byte> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, std::span<const std::byte> bytes);
std::vector<std::byte> Bytes(std::string_view text);
std::vector<std::byte> Concat(std::initializer_list<std::span<const std::byte>> parts);

// A fresh folder of its own, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }
    // The names in the folder, sorted.
    std::vector<std::string> Names() const;

private:
    std::filesystem::path path_;
};

// The names in `folder`, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& folder);

}  // namespace vorlenta::test
