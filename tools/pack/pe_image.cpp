/*
 * Finds a Windows program's resource section through its header bytes and swaps that section's
 * contents while the rest of the file stays usable. ReadLayout checks the header and turns it into
 * a Layout of file offsets, from which ResourceSectionOf picks the section the resource entry
 * points at. Reading and replacing both go through these two steps, so they agree on which section
 * is meant. Replacing finishes its checks and size arithmetic before the first byte of the image
 * changes, then rebuilds the tail of the file and patches the size fields in place.
 */
#include "pe_image.hpp"

#include <algorithm>

#include "byte_fields.hpp"
#include "movie/failure.hpp"

namespace vorlenta::pack {
namespace {

constexpr std::size_t ResourceEntry = 2;  // IMAGE_DIRECTORY_ENTRY_RESOURCE
constexpr std::size_t SectionHeaderSize = 40;

struct Section {
    std::size_t header = 0;  // where its entry of the section table lies
    std::uint32_t virtualSize = 0;
    std::uint32_t rva = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawOffset = 0;
};

// Where the fields that the resource section's size touches lie, read from a checked header.
struct Layout {
    std::size_t optionalHeader = 0;
    std::uint32_t sectionAlignment = 0;
    std::uint32_t fileAlignment = 0;
    // Empty when the header has too few directory entries to reach the resources.
    std::optional<std::size_t> resourceEntry;  // offset of its RVA, then its size
    std::vector<Section> sections;
};

// Never returns, so ResourceSectionOf can end with a call to it instead of a return.
[[noreturn]] void ThrowDamage(const std::string& owner, const std::string& problem) {
    throw Failure(owner + " has a damaged PE header: " + problem);
}

// Subtracts rather than adding `at` and `size`, whose sum could wrap around; the first test keeps
// the subtraction from going below zero.
bool Fits(std::span<const std::byte> image, std::uint64_t at, std::uint64_t size) {
    return at <= image.size() && size <= image.size() - at;
}

// A file without both signatures is simply no PE file and gives nullopt; once they are found, a
// header that does not hold together throws.
std::optional<Layout> ReadLayout(std::span<const std::byte> image, const std::string& owner) {
    if (image.size() < 0x40 || Get16(image, 0) != 0x5A4D) return std::nullopt;  // "MZ"
    const std::uint32_t pe = Get32(image, 0x3C);
    // The 24 bytes are the signature's 4 and the file header's 20, which also covers the reads at
    // pe + 6 and pe + 20.
    if (!Fits(image, pe, 24) || Get32(image, pe) != 0x00004550) return std::nullopt;  // "PE\0\0"
    Layout layout;
    const std::uint16_t sectionCount = Get16(image, pe + 6);
    const std::uint16_t optionalSize = Get16(image, pe + 20);
    layout.optionalHeader = pe + 24;
    if (!Fits(image, layout.optionalHeader, optionalSize) || optionalSize < 2) {
        ThrowDamage(owner, "its optional header runs past the end of the file");
    }
    const std::uint16_t magic = Get16(image, layout.optionalHeader);
    if (magic != 0x10B && magic != 0x20B) ThrowDamage(owner, "its optional header is of no kind");
    // Four size fields ahead of the count are 8 bytes wide in the 64-bit format (0x20B) and 4 in
    // the 32-bit one, hence the 16 bytes of difference. The fields used at offsets 8 to 64 lie
    // alike in both.
    const std::size_t countField = magic == 0x10B ? 92 : 108;
    if (optionalSize < countField + 4) ThrowDamage(owner, "its optional header is cut short");
    layout.sectionAlignment = Get32(image, layout.optionalHeader + 32);
    layout.fileAlignment = Get32(image, layout.optionalHeader + 36);
    const std::uint32_t entryCount = Get32(image, layout.optionalHeader + countField);
    const std::size_t entries = layout.optionalHeader + countField + 4;
    // Both the declared count and the header's real size must reach the third entry: 92 + 4 + 8 *
    // 3 = 120 bytes in the 32-bit format. A shorter header means no resources, not damage.
    if (entryCount > ResourceEntry && optionalSize >= countField + 4 + 8 * (ResourceEntry + 1)) {
        layout.resourceEntry = entries + 8 * ResourceEntry;
    }
    const std::size_t table = layout.optionalHeader + optionalSize;
    if (!Fits(image, table, std::uint64_t{sectionCount} * SectionHeaderSize)) {
        ThrowDamage(owner, "its section table runs past the end of the file");
    }
    for (std::size_t i = 0; i < sectionCount; ++i) {
        const std::size_t header = table + i * SectionHeaderSize;
        layout.sections.push_back({header, Get32(image, header + 8), Get32(image, header + 12),
                                   Get32(image, header + 16), Get32(image, header + 20)});
    }
    return layout;
}

// The result points into `layout`, which must outlive it. Null means the program names no
// resources.
const Section* ResourceSectionOf(std::span<const std::byte> image, const Layout& layout,
                                 const std::string& owner) {
    if (!layout.resourceEntry) return nullptr;
    const std::uint32_t rva = Get32(image, *layout.resourceEntry);
    if (rva == 0) return nullptr;
    for (const Section& section : layout.sections) {
        if (section.rva == rva) {
            // Callers rely on this check when they cut the section out of the image without
            // testing its range again.
            if (!Fits(image, section.rawOffset, section.rawSize)) {
                ThrowDamage(owner, "its resource section runs past the end of the file");
            }
            return &section;
        }
    }
    ThrowDamage(owner, "its resources do not start a section");
}

// Adding alignment - 1 before dividing rounds up: 5000 at 512 gives 5511 / 512 = 10, so 5120,
// while 5120 stays 5120.
std::uint64_t AlignUp(std::uint64_t value, std::uint32_t alignment) {
    return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment;
}

}  // namespace

// The returned contents are a view into `image`, valid only until its bytes are moved or replaced.
std::optional<ResourceSection> FindResourceSection(std::span<const std::byte> image,
                                                   const std::string& owner) {
    const auto layout = ReadLayout(image, owner);
    if (!layout) return std::nullopt;
    const Section* section = ResourceSectionOf(image, *layout, owner);
    if (!section) return std::nullopt;
    // The section's own size; the file pads it to the file alignment.
    const std::uint32_t size = section->virtualSize != 0 && section->virtualSize < section->rawSize
                                   ? section->virtualSize
                                   : section->rawSize;
    return ResourceSection{section->rva, image.subspan(section->rawOffset, size)};
}

// `contents` must not point into `image`, whose bytes are cut off and regrown here.
void ReplaceResourceSection(std::vector<std::byte>& image, std::span<const std::byte> contents,
                            const std::string& owner) {
    const auto layout = ReadLayout(image, owner);
    const Section* found = layout ? ResourceSectionOf(image, *layout, owner) : nullptr;
    if (!found) throw Failure(owner + " has no resource section");
    const Section section = *found;
    for (const Section& other : layout->sections) {
        if (other.header == section.header) continue;
        // A section without bytes in the file has no file offset worth comparing, so only its
        // address must come first.
        if (other.rva >= section.rva ||
            (other.rawSize != 0 && other.rawOffset >= section.rawOffset)) {
            throw Failure(owner +
                          " does not end with its resource section, so its resources "
                          "cannot grow (the Vorlenta stubs are linked with it last)");
        }
    }
    // Windows takes powers of two, the file's at most 64 KiB.
    const auto powerOfTwo = [](std::uint32_t value) {
        return value != 0 && (value & (value - 1)) == 0;
    };
    if (!powerOfTwo(layout->fileAlignment) || layout->fileAlignment > 0x10000 ||
        !powerOfTwo(layout->sectionAlignment)) {
        ThrowDamage(owner,
                    "its alignment is no power of two, or its file alignment is above 64 KiB");
    }
    // Worked out in 64 bits, so that the test against UINT32_MAX sees the true sizes before they
    // are narrowed into header fields.
    const std::uint64_t rawSize = AlignUp(contents.size(), layout->fileAlignment);
    const std::uint64_t imageSize =
        AlignUp(std::uint64_t{section.rva} + contents.size(), layout->sectionAlignment);
    if (imageSize > UINT32_MAX || rawSize > UINT32_MAX - section.rawOffset) {
        throw Failure(owner + ": the resources are too large for a program");
    }

    // The linker leaves the last section's size short of the file alignment, which its padding
    // in the file and SizeOfInitializedData both count.
    const std::uint64_t oldRawSize = AlignUp(section.rawSize, layout->fileAlignment);
    // The section's own bytes are known to fit, but the file may end before their padding does;
    // the minimum keeps the copy below in range.
    const std::uint64_t oldEnd =
        std::min<std::uint64_t>(section.rawOffset + oldRawSize, image.size());
    // Copied out first, because cutting the image at the section's start drops these bytes too.
    const std::vector<std::byte> after(image.begin() + static_cast<std::ptrdiff_t>(oldEnd),
                                       image.end());
    image.resize(section.rawOffset);
    image.insert(image.end(), contents.begin(), contents.end());
    // Up to the section's raw size from where it starts, which a damaged header need not have
    // aligned.
    image.resize(section.rawOffset + rawSize);
    image.insert(image.end(), after.begin(), after.end());

    const std::size_t optional = layout->optionalHeader;
    const std::uint32_t initializedData = Get32(image, optional + 8);
    // Swaps the old padded size for the new one in the total: 0x5000 with 0x1C00 replaced by
    // 0x2200 becomes 0x5600.
    Put32(image, optional + 8, static_cast<std::uint32_t>(initializedData - oldRawSize + rawSize));
    Put32(image, optional + 56, static_cast<std::uint32_t>(imageSize));
    Put32(image, optional + 64, 0);  // CheckSum
    // The section header keeps the exact size in memory and the padded size in the file. Address
    // and file offset stay as they were, so nothing that refers to the section has to move.
    Put32(image, section.header + 8, static_cast<std::uint32_t>(contents.size()));
    Put32(image, section.header + 16, static_cast<std::uint32_t>(rawSize));
    Put32(image, *layout->resourceEntry + 4, static_cast<std::uint32_t>(contents.size()));
}

}  // namespace vorlenta::pack
