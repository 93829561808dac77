#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

#include "pe_image.hpp"

namespace vorlenta::pack {

// A resource's type or name: a string, or a number where the string is empty.
struct ResourceName {
    std::u16string text;
    std::uint16_t number = 0;

    bool IsNumber() const { return text.empty(); }
    // In the order a resource directory keeps its entries: names first, then numbers.
    friend std::strong_ordering operator<=>(const ResourceName& a, const ResourceName& b) {
        if (a.IsNumber() != b.IsNumber())
            return a.IsNumber() ? std::strong_ordering::greater : std::strong_ordering::less;
        return a.IsNumber() ? a.number <=> b.number : a.text.compare(b.text) <=> 0;
    }
    friend bool operator==(const ResourceName&, const ResourceName&) = default;
};

inline constexpr std::uint16_t IconType = 3;        // RT_ICON
inline constexpr std::uint16_t IconGroupType = 14;  // RT_GROUP_ICON
inline constexpr std::uint16_t VersionType = 16;    // RT_VERSION

struct Resource {
    ResourceName type;
    ResourceName name;
    std::uint16_t language = 0;
    std::vector<std::byte> data;
};

// Every resource of the section's three-level directory (type, name, language). A directory or
// entry outside the section, a deeper tree, or data outside the section is damage, thrown as
// Failure naming `owner`.
std::vector<Resource> ReadResourceTree(const ResourceSection& section, const std::string& owner);

// The section's bytes for `resources`, laid out to be loaded at `rva`: the directories, their data
// entries, the names, then each resource's data aligned to 8 bytes. The same resources in any
// order give the same bytes.
std::vector<std::byte> WriteResourceTree(std::vector<Resource> resources, std::uint32_t rva);

}  // namespace vorlenta::pack
