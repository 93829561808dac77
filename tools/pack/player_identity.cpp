/*
 * Turns the title, icon, version and other identity options into resources of a Windows player
 * file, and prints them back from one. The CheckedIdentity constructor validates the options and
 * fills in defaults without needing an image, so a bad option fails before any image is touched.
 * ApplyTo then reads the image's resource tree, edits the icon and version entries in memory and
 * writes the whole tree back in one last step. PrintIdentity follows the same reading path and
 * ends in one "name: value" line per version string.
 */
#include "player_identity.hpp"

#include <algorithm>
#include <charconv>
#include <set>

#include "movie/failure.hpp"
#include "pe_image.hpp"
#include "resource_tree.hpp"
#include "utf16_text.hpp"
#include "version_info.hpp"

namespace vorlenta::pack {
namespace {

// Longer text than this is no caption the shell shows whole anyway.
constexpr std::size_t LongestText = 256;
constexpr std::uint16_t EnglishUnitedStates = 0x409;

// The length counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts
// as two. An option given as empty text is an error, unlike one not given at all.
std::u16string CheckedText(const std::string& option, const std::string& text) {
    const auto converted = Utf16FromUtf8(text);
    if (!converted) throw Failure(option + " is not UTF-8 text");
    if (converted->empty()) throw Failure(option + " is empty");
    if (converted->size() > LongestText) {
        throw Failure(option + " is longer than " + std::to_string(LongestText) + " characters");
    }
    if (std::any_of(converted->begin(), converted->end(),
                    [](char16_t unit) { return unit < 0x20 || unit == 0x7F; })) {
        throw Failure(option + " holds a control character, such as a line break");
    }
    return *converted;
}

// Passes an absent option through as nullopt, which lets the constructor tell it from a given one
// and choose a default.
std::optional<std::u16string> CheckedText(const std::string& option,
                                          const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return CheckedText(option, *text);
}

// Numbers not given stay 0: "1.2" becomes 1, 2, 0, 0. Each failure leaves the loop for the one
// throw at the end: 65536 overflows the 16-bit number, "1.2." leaves nothing to parse after the
// last dot, and "1.2.3.4.5" finds the array full at the fifth number.
std::array<std::uint16_t, 4> VersionNumbers(const std::string& text) {
    std::array<std::uint16_t, 4> numbers{};
    std::size_t count = 0;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (true) {
        std::uint16_t number = 0;
        const auto [next, error] = std::from_chars(at, end, number);
        if (error != std::errc{} || count == numbers.size()) break;
        numbers[count++] = number;
        if (next == end) return numbers;
        if (*next != '.') break;
        at = next + 1;
    }
    throw Failure("--version " + text +
                  " is not a version: give one to four numbers from 0 to 65535 "
                  "between dots, such as 1.2.0");
}

// A movie's name was not typed as a title, so it is made to fit where CheckedText would refuse:
// control characters become spaces and the excess is cut off.
std::u16string DefaultTitle(const std::string& movieName) {
    std::u16string title = Utf16FromAnyBytes(movieName);
    std::replace_if(
        title.begin(), title.end(), [](char16_t unit) { return unit < 0x20; }, u' ');
    title.resize(std::min(title.size(), LongestText));
    return title;
}

[[noreturn]] void ThrowNoResource(const std::string& owner, const std::string& what) {
    throw Failure(owner + " carries no " + what +
                  " to set: it is not a Vorlenta player stub for Windows");
}

// Name and language are copied out before the erase, which invalidates `group`. All old images and
// groups go, since the new images are numbered from 1 and could clash with them.
void ReplaceIcon(std::vector<Resource>& resources, const std::vector<IconImage>& icon) {
    ResourceName groupName{{}, 1};
    std::uint16_t language = EnglishUnitedStates;
    // The stub loads its window's icon by the group's name, so the new group takes it.
    const auto group = std::find_if(resources.begin(), resources.end(), [](const Resource& r) {
        return r.type == ResourceName{{}, IconGroupType};
    });
    if (group != resources.end()) {
        groupName = group->name;
        language = group->language;
    }
    std::erase_if(resources, [](const Resource& r) {
        return r.type == ResourceName{{}, IconType} || r.type == ResourceName{{}, IconGroupType};
    });
    constexpr std::uint16_t FirstId = 1;
    for (std::size_t i = 0; i < icon.size(); ++i) {
        resources.push_back({{{}, IconType},
                             {{}, static_cast<std::uint16_t>(FirstId + i)},
                             language,
                             icon[i].data});
    }
    // The group gets the same FirstId as the loop above, so its entries refer to the images just
    // added: three images are 1, 2 and 3.
    resources.push_back({{{}, IconGroupType}, groupName, language, IconGroup(icon, FirstId)});
}

// Finds the first version resource. The pointer leads into `resources` and is good only until that
// vector changes, so ApplyTo asks for it after the icon is replaced.
Resource* VersionResource(std::vector<Resource>& resources) {
    const auto found = std::find_if(resources.begin(), resources.end(), [](const Resource& r) {
        return r.type == ResourceName{{}, VersionType};
    });
    return found == resources.end() ? nullptr : &*found;
}

// FileDescription as file_description; anything but a letter or a digit as "_", so that a key
// of any text stays one word.
std::string InfoName(std::u16string_view key) {
    std::string name;
    for (const char16_t unit : key) {
        if (unit >= 'A' && unit <= 'Z') {
            if (!name.empty()) name += '_';
            name += static_cast<char>(unit - 'A' + 'a');
        } else if ((unit >= 'a' && unit <= 'z') || (unit >= '0' && unit <= '9')) {
            name += static_cast<char>(unit);
        } else {
            name += '_';
        }
    }
    return name;
}

// A value on one line, whatever it holds.
std::string InfoValue(std::u16string value) {
    std::replace_if(
        value.begin(), value.end(), [](char16_t unit) { return unit < 0x20; }, u' ');
    return Utf8FromUtf16(value);
}

}  // namespace

CheckedIdentity::CheckedIdentity(const PlayerIdentity& identity, const std::string& movieName)
    : asked_(identity.SetsAnything()) {
    if (identity.icon) icon_ = ReadIconFile(*identity.icon);
    // The defaults chain: without --title the movie's name is used, and without --description the
    // title, whichever way it was found.
    const auto title = CheckedText("--title", identity.title).value_or(DefaultTitle(movieName));
    const auto description = CheckedText("--description", identity.description).value_or(title);
    strings_ = {
        {u"FileDescription", description},
        {u"ProductName", title},
        {u"CompanyName", CheckedText("--company", identity.company)},
        {u"LegalCopyright", CheckedText("--copyright", identity.copyright)},
        // The stub's own name is no name this file was made under.
        {u"OriginalFilename", std::nullopt},
    };
    // Without --version neither the numbers nor the two version strings are set here. With it, the
    // strings keep the text as typed, so "1.2" stays "1.2" beside the numbers 1, 2, 0, 0.
    if (identity.version) {
        versionNumbers_ = VersionNumbers(*identity.version);
        const auto text = Utf16FromAnyBytes(*identity.version);
        strings_.emplace_back(u"FileVersion", text);
        strings_.emplace_back(u"ProductVersion", text);
    }
}

// `image` is changed only by the final call, so a Failure on the way there leaves it as it was.
void CheckedIdentity::ApplyTo(std::vector<std::byte>& image, const std::string& owner) const {
    const auto section = FindResourceSection(image, owner);
    if (!section) {
        // An image without resources is left alone unless the user asked for some part of the
        // identity.
        if (asked_) ThrowNoResource(owner, "resources");
        return;
    }
    const std::uint32_t rva = section->rva;
    std::vector<Resource> resources = ReadResourceTree(*section, owner);
    if (!icon_.images.empty()) ReplaceIcon(resources, icon_.images);
    // A kept icon group must be one `info` can read back from the player file.
    for (const Resource& resource : resources) {
        if (resource.type == ResourceName{{}, IconGroupType} && !IconGroupSizes(resource.data)) {
            throw Failure(owner + " has a damaged icon group");
        }
    }
    Resource* version = VersionResource(resources);
    // Needed even when no option was given, because the title and description always have a
    // default to store.
    if (!version) ThrowNoResource(owner, "version resource");
    auto blocks = ReadVersionBlocks(version->data);
    if (!blocks) throw Failure(owner + " has a damaged version resource");
    try {
        for (const auto& [key, value] : strings_) SetVersionString(*blocks, key, value);
        if (versionNumbers_) SetFixedVersion(*blocks, *versionNumbers_);
    } catch (const Failure& error) {
        throw Failure(owner + ": " + error.what());
    }
    version->data = WriteVersionBlocks(*blocks);
    // The tree is laid out for the address the section already has, since resource entries locate
    // their data by addresses relative to the image.
    ReplaceResourceSection(image, WriteResourceTree(std::move(resources), rva), owner);
}

void PrintIconSizes(std::vector<IconSize> sizes, std::ostream& out) {
    // Each size once, smallest first: the images of one size differ only in colours.
    const std::set<IconSize> distinct(sizes.begin(), sizes.end());
    out << "icon_sizes:";
    for (const IconSize& size : distinct) out << ' ' << size.width << 'x' << size.height;
    out << '\n';
}

// A file that is no PE image or has no resources prints nothing, which is no error; a damaged icon
// group or version resource is.
void PrintIdentity(std::span<const std::byte> file, const std::string& owner, std::ostream& out) {
    const auto section = FindResourceSection(file, owner);
    if (!section) return;
    std::vector<Resource> resources = ReadResourceTree(*section, owner);
    for (const Resource& resource : resources) {
        if (resource.type != ResourceName{{}, IconGroupType}) continue;
        const auto sizes = IconGroupSizes(resource.data);
        if (!sizes) throw Failure(owner + " has a damaged icon group");
        PrintIconSizes(*sizes, out);
        // Only the first group is shown, the one whose name ReplaceIcon keeps.
        break;
    }
    const Resource* version = VersionResource(resources);
    if (!version) return;
    const auto blocks = ReadVersionBlocks(version->data);
    if (!blocks) throw Failure(owner + " has a damaged version resource");
    for (const auto& [key, value] : VersionStrings(*blocks)) {
        out << InfoName(key) << ": " << InfoValue(value) << '\n';
    }
}

}  // namespace vorlenta::pack
