#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "icon_file.hpp"
#include "movie/native_path.hpp"

namespace vorlenta::pack {

// What makes a Windows player file the movie's own in the shell: its icon and the text of its
// version resource, as `build` is given them. Text is UTF-8.
struct PlayerIdentity {
    std::optional<NativePath> icon;  // an ICO or PNG file
    std::optional<std::string> title;
    std::optional<std::string> version;  // up to four numbers, 0 to 65535, between dots
    std::optional<std::string> company;
    std::optional<std::string> description;
    std::optional<std::string> copyright;

    bool SetsAnything() const {
        return icon || title || version || company || description || copyright;
    }
};

// The identity read and checked in full before any output is written: the icon's images, and the
// version resource's strings. `movieName` is the title where none is given. Throws
// Failure naming the option or the icon file at fault, in one line.
class CheckedIdentity {
public:
    CheckedIdentity(const PlayerIdentity& identity, const std::string& movieName);

    // Rewrites the resources of the Windows program `image` (the stub proper, nothing after
    // it): the icon group the shell shows, and the version resource. Does nothing to a program
    // without resources, unless something was asked of them, which is refused. `owner` names the
    // stub in errors.
    void ApplyTo(std::vector<std::byte>& image, const std::string& owner) const;

    // The icon file's bytes as given, which a Linux player file carries for its window; null
    // without --icon.
    const std::vector<std::byte>* IconFileBytes() const {
        return icon_.images.empty() ? nullptr : &icon_.bytes;
    }

private:
    bool asked_;
    IconFile icon_;
    std::optional<std::array<std::uint16_t, 4>> versionNumbers_;
    std::vector<std::pair<std::u16string, std::optional<std::u16string>>> strings_;
};

// Prints the icon's sizes and the version resource's strings of a Windows program, for `info`;
// nothing for any other file.
void PrintIdentity(std::span<const std::byte> file, const std::string& owner, std::ostream& out);

// Prints an icon's sizes, as `info` shows them.
void PrintIconSizes(std::vector<IconSize> sizes, std::ostream& out);

}  // namespace vorlenta::pack
