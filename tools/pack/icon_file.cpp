/*
 * Parses ICO and PNG files into IconImage records, builds the icon group resource that lists them,
 * and reads the sizes back out of such a group. ReadIconFile limits the size and passes the bytes
 * to ParseIconFile, where IconImages picks a parser by the leading bytes. The parsers throw
 * IconProblem with the end of a sentence, and ParseIconFile puts the file's name in front.
 * IconGroup and IconGroupSizes rely on the same layout and must change together.
 */
#include "icon_file.hpp"

#include <algorithm>
#include <array>

#include "byte_fields.hpp"
#include "movie/failure.hpp"
#include "movie/file_error.hpp"
#include "movie/input_file.hpp"

namespace vorlenta::pack {
namespace {

constexpr std::array<std::uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t IconDirectorySize = 6;
constexpr std::size_t IconFileEntrySize = 16;
// Two bytes shorter than a file entry: the first 12 bytes are laid out alike, but a group entry
// ends in a 16-bit resource number where a file entry has a 32-bit offset.
constexpr std::size_t IconGroupEntrySize = 14;
constexpr std::uint32_t LargestSide = 256;

// Its text completes "NAME is not ...", so each message starts with words like "an icon" or "a
// whole PNG image". Having its own type lets ParseIconFile reword these and nothing else.
class IconProblem : public Failure {
public:
    using Failure::Failure;
};

bool StartsWithPng(std::span<const std::byte> bytes) {
    return bytes.size() >= PngSignature.size() &&
           std::equal(PngSignature.begin(), PngSignature.end(), bytes.begin(),
                      [](std::uint8_t a, std::byte b) { return std::byte{a} == b; });
}

// PNG keeps its numbers big-endian, unlike ICO: the bytes 00 00 01 00 give 256. The caller makes
// sure that four bytes are there.
std::uint32_t GetBig32(std::span<const std::byte> bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | std::to_integer<std::uint32_t>(bytes[at + i]);
    return value;
}

// The width and height of a PNG image, from its IHDR chunk, which must come first.
IconSize PngSize(std::span<const std::byte> png) {
    // The signature (8), the chunk's length and type (8) and the IHDR data (13) make 29 bytes. The
    // size is tested first, so the reads at 8 and 12, and those at 16 and 20 below, stay inside.
    if (png.size() < 8 + 8 + 13 || GetBig32(png, 8) != 13 || GetBig32(png, 12) != 0x49484452) {
        throw IconProblem("a whole PNG image: its header chunk is missing or cut short");
    }
    return {GetBig32(png, 16), GetBig32(png, 20)};
}

void CheckSide(IconSize size, const std::string& what) {
    if (size.width == 0 || size.height == 0 || size.width > LargestSide ||
        size.height > LargestSide) {
        throw IconProblem("an icon to use: " + what + " is " + std::to_string(size.width) + "x" +
                          std::to_string(size.height) +
                          " pixels, and an icon is 1 to 256 pixels a side");
    }
}

IconImage PngImage(std::span<const std::byte> png) {
    const IconSize size = PngSize(png);
    CheckSide(size, "it");
    // The whole PNG file becomes the image data. The entry says one plane and 32 bits whatever
    // colour type the PNG itself uses.
    return {size.width, size.height, 0, 1, 32, {png.begin(), png.end()}};
}

// A DIB starts with the size of its header, BITMAPINFOHEADER or one of its later forms, and has
// one plane.
bool IsBitmapHeader(std::span<const std::byte> data) {
    constexpr std::array<std::uint32_t, 5> HeaderSizes = {40, 52, 56, 108, 124};
    // Reads as far as byte 13, so `data` must hold at least 14 bytes; IcoImages refuses anything
    // under 40 beforehand.
    return std::find(HeaderSizes.begin(), HeaderSizes.end(), Get32(data, 0)) != HeaderSizes.end() &&
           Get16(data, 12) == 1;
}

// An ICO file's directory entry keeps 256 as 0.
std::uint32_t Side(std::uint8_t stored) {
    return stored == 0 ? LargestSide : stored;
}

std::vector<IconImage> IcoImages(std::span<const std::byte> file) {
    const std::uint16_t count = Get16(file, 4);
    if (count == 0) throw IconProblem("an icon: it holds no image");
    // Two images end the directory at 6 + 2 * 16 = 38. Image data may not start before that point.
    const std::size_t entriesEnd = IconDirectorySize + std::size_t{count} * IconFileEntrySize;
    if (entriesEnd > file.size()) throw IconProblem("a whole icon: its directory is cut short");
    std::vector<IconImage> images;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = IconDirectorySize + i * IconFileEntrySize;
        const auto byteOf = [&](std::size_t at) { return std::to_integer<std::uint8_t>(file[at]); };
        const std::uint32_t size = Get32(file, entry + 8);
        const std::uint32_t offset = Get32(file, entry + 12);
        const std::string which = "image " + std::to_string(i + 1);
        // The order matters: `offset` is known to be within the file before it is subtracted, so
        // the difference cannot wrap, whereas offset + size could overflow 32 bits.
        if (offset < entriesEnd || offset > file.size() || size > file.size() - offset) {
            throw IconProblem("a whole icon: its " + which + " lies outside the file");
        }
        if (size < 40) throw IconProblem("a whole icon: its " + which + " is cut short");
        const auto data = file.subspan(offset, size);
        IconImage image{Side(byteOf(entry)),    Side(byteOf(entry + 1)),
                        byteOf(entry + 2),      Get16(file, entry + 4),
                        Get16(file, entry + 6), {data.begin(), data.end()}};
        // A PNG's own header is tested as well, because the directory's one-byte sides read as 1
        // to 256 whatever the image really measures.
        if (StartsWithPng(data)) {
            CheckSide(PngSize(data), "its " + which);
        } else if (!IsBitmapHeader(data)) {
            throw IconProblem("an icon: its " + which + " is neither a bitmap nor a PNG image");
        }
        images.push_back(std::move(image));
    }
    return images;
}

std::vector<IconImage> IconImages(std::span<const std::byte> file) {
    if (StartsWithPng(file)) return {PngImage(file)};
    // The size test guards the two reads. Type 1 is an icon; a cursor file has type 2 and is
    // refused.
    if (file.size() >= IconDirectorySize && Get16(file, 0) == 0 && Get16(file, 2) == 1) {
        return IcoImages(file);
    }
    throw IconProblem("an icon: it is neither an ICO nor a PNG image");
}

}  // namespace

IconFile ReadIconFile(const NativePath& path) {
    InputFile input(path);
    const std::string name = DisplayPath(path);
    // Tested before the buffer is allocated; exactly 4 MiB is still taken.
    if (input.Size() > LargestIconFile) {
        throw Failure(name + " is not an icon to use: it is larger than " +
                      std::to_string(LargestIconFile >> 20) + " MiB, more than any icon needs");
    }
    std::vector<std::byte> bytes(input.Size());
    input.ReadAt(0, bytes);
    return ParseIconFile(std::move(bytes), name);
}

IconFile ParseIconFile(std::vector<std::byte> bytes, const std::string& name) {
    IconFile icon{std::move(bytes), {}};
    try {
        icon.images = IconImages(icon.bytes);
        return icon;
    } catch (const IconProblem& problem) {
        throw Failure(name + " is not " + problem.what());
    }
}

std::vector<std::byte> IconGroup(const std::vector<IconImage>& images, std::uint16_t firstId) {
    // The vector starts zeroed, so the reserved fields, which are not written below, stay 0.
    std::vector<std::byte> group(IconDirectorySize + images.size() * IconGroupEntrySize);
    Put16(group, 2, 1);  // an icon, not a cursor
    Put16(group, 4, static_cast<std::uint32_t>(images.size()));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const IconImage& image = images[i];
        const std::size_t entry = IconDirectorySize + i * IconGroupEntrySize;
        // 256 does not fit a byte and is stored as 0, since 256 % 256 is 0, while 48 stays 48.
        // Side turns the 0 back into 256.
        group[entry] = std::byte(image.width % LargestSide);
        group[entry + 1] = std::byte(image.height % LargestSide);
        group[entry + 2] = std::byte{image.colorCount};
        Put16(group, entry + 4, image.planes);
        Put16(group, entry + 6, image.bitCount);
        Put32(group, entry + 8, static_cast<std::uint32_t>(image.data.size()));
        // With firstId 5, three images get 5, 6 and 7, so the image resources must be stored under
        // those numbers in the same order.
        Put16(group, entry + 12, static_cast<std::uint32_t>(firstId + i));
    }
    return group;
}

std::optional<std::vector<IconSize>> IconGroupSizes(std::span<const std::byte> group) {
    if (group.size() < IconDirectorySize) return std::nullopt;
    const std::size_t count = Get16(group, 4);
    // The count comes from the group itself, so the length is held against it before an entry is
    // read: two images need 6 + 2 * 14 = 34 bytes. A count of 0 gives an empty list, not nullopt.
    if (group.size() < IconDirectorySize + count * IconGroupEntrySize) return std::nullopt;
    std::vector<IconSize> sizes;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = IconDirectorySize + i * IconGroupEntrySize;
        sizes.push_back({Side(std::to_integer<std::uint8_t>(group[entry])),
                         Side(std::to_integer<std::uint8_t>(group[entry + 1]))});
    }
    return sizes;
}

}  // namespace vorlenta::pack
