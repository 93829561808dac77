#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorlenta::pack {

// A Windows version resource (VS_VERSIONINFO): a tree of blocks, each a key with a value, text
// or binary, and blocks inside it.
struct VersionBlock {
    std::u16string key;
    bool text = false;
    std::vector<std::byte> value;  // text: UTF-16LE with its terminating zero
    std::vector<VersionBlock> children;
};

// The tree of a version resource; nullopt when a block runs past the data or its key does.
std::optional<VersionBlock> ReadVersionBlocks(std::span<const std::byte> data);

// The resource's bytes for a tree: every block aligned to 4 bytes, each length counted as
// Windows' resource compiler counts it.
std::vector<std::byte> WriteVersionBlocks(const VersionBlock& root);

// The strings of the first string table (StringFileInfo), in the order they come; empty when
// there is none.
std::vector<std::pair<std::u16string, std::u16string>> VersionStrings(const VersionBlock& root);

// Sets a string of the first string table, added at its end when it is not there; nullopt
// removes it. Throws Failure when the tree has no string table.
void SetVersionString(VersionBlock& root, std::u16string_view key,
                      const std::optional<std::u16string>& value);

// Sets the file's and the product's version in the fixed part (VS_FIXEDFILEINFO). Throws
// Failure when the tree has none.
void SetFixedVersion(VersionBlock& root, const std::array<std::uint16_t, 4>& version);

}  // namespace vorlenta::pack
