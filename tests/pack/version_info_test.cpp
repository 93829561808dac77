#include "version_info.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorlenta::pack {
namespace {

// A version block as a resource compiler lays it out, with its lengths as given, so that a test
// can count a text value as some compilers do.
struct Block {
    std::u16string key{};
    bool text = false;
    std::vector<std::byte> value{};
    std::vector<Block> children{};
    std::optional<std::size_t> valueLength{};  // as written; by default as Windows counts it
};

void Put16(std::vector<std::byte>& out, std::size_t at, std::size_t value) {
    out[at] = static_cast<std::byte>(value & 0xFF);
    out[at + 1] = static_cast<std::byte>((value >> 8) & 0xFF);
}

void Pad(std::vector<std::byte>& out) {
    while (out.size() % 4 != 0) out.push_back(std::byte{0});
}

void Write(const Block& block, std::vector<std::byte>& out) {
    Pad(out);
    const std::size_t start = out.size();
    out.resize(start + 6);
    for (const char16_t unit : block.key + u'\0') {
        out.push_back(static_cast<std::byte>(unit & 0xFF));
        out.push_back(static_cast<std::byte>(unit >> 8));
    }
    Pad(out);
    out.insert(out.end(), block.value.begin(), block.value.end());
    for (const Block& child : block.children) Write(child, out);
    Put16(out, start, out.size() - start);
    Put16(out, start + 2,
          block.valueLength.value_or(block.text ? block.value.size() / 2 : block.value.size()));
    Put16(out, start + 4, block.text ? 1 : 0);
}

std::vector<std::byte> Text(const std::u16string& text) {
    std::vector<std::byte> bytes;
    for (const char16_t unit : text + u'\0') {
        bytes.push_back(static_cast<std::byte>(unit & 0xFF));
        bytes.push_back(static_cast<std::byte>(unit >> 8));
    }
    return bytes;
}

// A version resource whose one string is `company`, in its string table.
std::vector<std::byte> Resource(const Block& company) {
    const Block table{.key = u"040904b0", .text = true, .children = {company}};
    const Block strings{.key = u"StringFileInfo", .text = true, .children = {table}};
    const Block root{.key = u"VS_VERSION_INFO", .children = {strings}};
    std::vector<std::byte> out;
    Write(root, out);
    return out;
}

Block Company(std::vector<std::byte> value, std::optional<std::size_t> valueLength = {}) {
    return Block{
        .key = u"CompanyName", .text = true, .value = std::move(value), .valueLength = valueLength};
}

struct Case {
    const char* what;
    Block company;
};

// However the string's value was counted, what is read is written back so that it reads again,
// with the strings set, and writing it once more changes nothing.
TEST(VersionInfoTest, AStringCountedAnyWayIsWrittenBackReadable) {
    std::vector<std::byte> unended = Text(u"Acme");
    unended.resize(8);
    std::vector<std::byte> cut = Text(u"Acme");
    cut.pop_back();  // its last byte beyond the block's end
    const Case cases[] = {
        {"as Windows counts it", Company(Text(u"Acme"))},
        {"without its zero, none written", Company(unended, 4)},
        {"in bytes", Company(Text(u"Acme"), 10)},
        {"in bytes, the block ending at an odd byte", Company(cut, 10)},
        {"a text value of one byte", Company({std::byte{'A'}}, 1)},
    };
    for (const Case& row : cases) {
        auto blocks = ReadVersionBlocks(Resource(row.company));
        ASSERT_TRUE(blocks) << row.what;
        SetVersionString(*blocks, u"ProductName", u"Fuzzed");
        const std::vector<std::byte> written = WriteVersionBlocks(*blocks);
        const auto again = ReadVersionBlocks(written);
        ASSERT_TRUE(again) << row.what;
        const auto strings = VersionStrings(*again);
        ASSERT_EQ(strings.size(), 2u) << row.what;
        EXPECT_EQ(strings[1],
                  (std::pair<std::u16string, std::u16string>{u"ProductName", u"Fuzzed"}))
            << row.what;
        EXPECT_EQ(WriteVersionBlocks(*again), written) << row.what;
    }
}

}  // namespace
}  // namespace vorlenta::pack
