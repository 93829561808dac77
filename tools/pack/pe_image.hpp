#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorlenta::pack {

// The section a Windows program's resource directory starts, as its PE header names it.
struct ResourceSection {
    std::uint32_t rva = 0;                // where the section is loaded, relative to the image
    std::span<const std::byte> contents;  // its bytes in the file
};

// The resource section of a PE image, or nullopt when `image` is no PE file or names no
// resources. `owner` names the file in errors: a header whose resource entry or section table
// lies outside the file is damage, thrown as Failure.
std::optional<ResourceSection> FindResourceSection(std::span<const std::byte> image,
                                                   const std::string& owner);

// Puts `contents`, laid out for the same address, in place of the image's resource section, which
// must be its last section in the file and in memory so that it can grow, and sets the header's
// sizes to match: the section's, the resource entry's, SizeOfImage and SizeOfInitializedData. The
// CheckSum, which no longer holds, is cleared, as a linker leaves it. What follows the section in
// the file is kept behind it.
void ReplaceResourceSection(std::vector<std::byte>& image, std::span<const std::byte> contents,
                            const std::string& owner);

}  // namespace vorlenta::pack
