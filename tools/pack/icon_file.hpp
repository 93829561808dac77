#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "movie/native_path.hpp"

namespace vorlenta::pack {

// One image of an icon, as a Windows icon resource (RT_ICON) holds it: a DIB or a PNG image.
struct IconImage {
    std::uint32_t width = 0;  // pixels, 1 to 256
    std::uint32_t height = 0;
    std::uint8_t colorCount = 0;  // 0 for 256 colours or more
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 32;
    std::vector<std::byte> data;
};

// The largest icon file taken: a full set of sizes up to 256 pixels in 32-bit colour is well
// under 1 MiB.
inline constexpr std::uint64_t LargestIconFile = 4 << 20;

// An icon file as read: its bytes, and its images.
struct IconFile {
    std::vector<std::byte> bytes;
    std::vector<IconImage> images;
};

// The images of an ICO file, or the one image of a PNG file, of at most 256 by 256 pixels each.
// Anything else is refused with Failure "FILE is not ...", one line saying why.
IconFile ReadIconFile(const NativePath& path);

// The same, for an icon file's bytes that `name` holds.
IconFile ParseIconFile(std::vector<std::byte> bytes, const std::string& name);

// The icon group resource (RT_GROUP_ICON) for `images`, stored as the icon resources numbered
// `firstId` and on.
std::vector<std::byte> IconGroup(const std::vector<IconImage>& images, std::uint16_t firstId);

// The sizes an icon group resource lists, in its order; nullopt when it is damaged.
struct IconSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend auto operator<=>(const IconSize&, const IconSize&) = default;
};
std::optional<std::vector<IconSize>> IconGroupSizes(std::span<const std::byte> group);

}  // namespace vorlenta::pack
