/*
 * Reads a version resource into a tree of blocks, changes it there and writes it back. A block is
 * a header with its length, a key ended by zero, a value and child blocks, with value and children
 * aligned to 4 bytes. Strings are found in a table under StringFileInfo, while the version numbers
 * sit in the root's binary value. Edits touch only the tree; lengths are worked out again on
 * writing.
 */
#include "version_info.hpp"

#include <algorithm>

#include "byte_fields.hpp"
#include "movie/failure.hpp"

namespace vorlenta::pack {
namespace {

constexpr std::size_t BlockHeaderSize = 6;  // wLength, wValueLength, wType
constexpr std::uint32_t FixedInfoSignature = 0xFEEF04BD;
constexpr std::size_t FixedInfoSize = 52;

// Rounds up to a multiple of 4: 38 becomes 40, and 40 stays.
std::size_t Aligned(std::size_t position) {
    return (position + 3) & ~std::size_t{3};
}

std::optional<std::pair<VersionBlock, std::size_t>> ReadBlock(std::span<const std::byte> data,
                                                              std::size_t offset, int depth) {
    // The depth limit bounds the recursion on nested input. The root is depth 0, so nine levels
    // are read at most.
    if (depth > 8 || offset + BlockHeaderSize > data.size()) return std::nullopt;
    const std::size_t length = Get16(data, offset);
    const std::size_t valueLength = Get16(data, offset + 2);
    VersionBlock block;
    block.text = Get16(data, offset + 4) == 1;
    const std::size_t end = offset + length;
    if (length < BlockHeaderSize || end > data.size()) return std::nullopt;
    std::size_t position = offset + BlockHeaderSize;
    // The key has no stored length, so its zero must turn up before the block ends.
    for (;; position += 2) {
        if (position + 2 > end) return std::nullopt;
        const std::uint16_t unit = Get16(data, position);
        if (unit == 0) break;
        block.key += static_cast<char16_t>(unit);
    }
    position = Aligned(position + 2);
    // The header counts a text value in UTF-16 units and a binary one in bytes.
    const std::size_t valueSize = block.text ? valueLength * 2 : valueLength;
    if (position + valueSize > end) {
        // Some compilers count a text value without its zero, or in bytes; take what lies there.
        if (!block.text || position > end) return std::nullopt;
    }
    // Cuts a text value that claims too much at the block's end. If it claims 20 bytes where 12
    // are left, 12 are taken.
    const std::size_t valueEnd = std::min(position + valueSize, end);
    block.value.assign(data.begin() + static_cast<std::ptrdiff_t>(position),
                       data.begin() + static_cast<std::ptrdiff_t>(valueEnd));
    position = Aligned(valueEnd);
    // A block is at least as long as its header, so each round moves forward. One malformed child
    // makes the whole read fail.
    while (position < end) {
        auto child = ReadBlock(data, position, depth + 1);
        if (!child) return std::nullopt;
        block.children.push_back(std::move(child->first));
        position = Aligned(child->second);
    }
    // The end is given without padding; the caller aligns it before looking for the next child.
    return std::pair(std::move(block), end);
}

void WriteBlock(const VersionBlock& block, std::vector<std::byte>& out) {
    // This padding lies before `start`, so it counts towards the parent's length and not this
    // block's.
    PadTo(out, 4);
    const std::size_t start = out.size();
    // Header and key are made as zeros, which also supplies the key's closing zero.
    out.resize(start + BlockHeaderSize + 2 * (block.key.size() + 1));
    for (std::size_t i = 0; i < block.key.size(); ++i) {
        Put16(out, start + BlockHeaderSize + 2 * i, block.key[i]);
    }
    PadTo(out, 4);
    out.insert(out.end(), block.value.begin(), block.value.end());
    // A text value read with an odd number of bytes (its length counted some other way) is
    // written whole, in UTF-16 units: a unit left uncounted would be read as a block.
    const bool oddText = block.text && block.value.size() % 2 != 0;
    if (oddText) out.push_back(std::byte{0});
    for (const VersionBlock& child : block.children) WriteBlock(child, out);
    // Known only once the children are written, so the header is filled in last. The field has 16
    // bits, hence the limit.
    const std::size_t length = out.size() - start;
    if (length > 0xFFFF) throw Failure("the version resource is too large");
    Put16(out, start, static_cast<std::uint32_t>(length));
    // An odd text value is rounded up to match the byte added above: 5 bytes count as 3 units.
    Put16(
        out, start + 2,
        static_cast<std::uint32_t>(block.text ? (block.value.size() + 1) / 2 : block.value.size()));
    Put16(out, start + 4, block.text ? 1 : 0);
}

// VersionBlock or const VersionBlock.
template <class Block>
Block* FirstStringTable(Block& root) {
    // Takes the first table of the first StringFileInfo that has children. Tables for further
    // languages are neither listed nor changed.
    for (Block& block : root.children) {
        if (block.key == u"StringFileInfo" && !block.children.empty()) {
            return &block.children.front();
        }
    }
    return nullptr;
}

// The extra unit stays zero and ends the text, so "ab" takes 6 bytes.
std::vector<std::byte> TextValue(std::u16string_view text) {
    std::vector<std::byte> value(2 * (text.size() + 1));
    for (std::size_t i = 0; i < text.size(); ++i) Put16(value, 2 * i, text[i]);
    return value;
}

}  // namespace

std::optional<VersionBlock> ReadVersionBlocks(std::span<const std::byte> data) {
    auto root = ReadBlock(data, 0, 0);
    if (!root) return std::nullopt;
    return std::move(root->first);
}

std::vector<std::byte> WriteVersionBlocks(const VersionBlock& root) {
    std::vector<std::byte> out;
    WriteBlock(root, out);
    return out;
}

std::vector<std::pair<std::u16string, std::u16string>> VersionStrings(const VersionBlock& root) {
    std::vector<std::pair<std::u16string, std::u16string>> strings;
    const VersionBlock* table = FirstStringTable(root);
    if (!table) return strings;
    for (const VersionBlock& entry : table->children) {
        std::u16string value;
        // Stops at the first zero or at the value's end, and leaves out an odd last byte.
        for (std::size_t i = 0; i + 1 < entry.value.size(); i += 2) {
            const auto unit = static_cast<char16_t>(Get16(entry.value, i));
            if (unit == 0) break;
            value += unit;
        }
        strings.emplace_back(entry.key, value);
    }
    return strings;
}

void SetVersionString(VersionBlock& root, std::u16string_view key,
                      const std::optional<std::u16string>& value) {
    // Without a value the entry is removed, and a missing one is no error. With a value, an entry
    // of exactly this key is overwritten, or a new one goes to the end of the table.
    VersionBlock* table = FirstStringTable(root);
    if (!table) throw Failure("the version resource has no string table");
    auto& entries = table->children;
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [key](const VersionBlock& entry) { return entry.key == key; });
    if (!value) {
        if (found != entries.end()) entries.erase(found);
        return;
    }
    VersionBlock& entry = found != entries.end() ? *found : entries.emplace_back();
    entry.key = key;
    entry.text = true;
    entry.value = TextValue(*value);
    entry.children.clear();
}

void SetFixedVersion(VersionBlock& root, const std::array<std::uint16_t, 4>& version) {
    // Checks the size before reading the signature, and so also covers the writes up to byte 24
    // below.
    if (root.value.size() < FixedInfoSize || Get32(root.value, 0) != FixedInfoSignature) {
        throw Failure("the version resource has no fixed part");
    }
    const std::uint32_t high = std::uint32_t{version[0]} << 16 | version[1];
    const std::uint32_t low = std::uint32_t{version[2]} << 16 | version[3];
    // dwFileVersionMS, dwFileVersionLS, dwProductVersionMS, dwProductVersionLS
    Put32(root.value, 8, high);
    Put32(root.value, 12, low);
    Put32(root.value, 16, high);
    Put32(root.value, 20, low);
}

}  // namespace vorlenta::pack
