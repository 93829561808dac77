#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "movie/packed_settings.hpp"

namespace vorlenta::test {

// A zip archive of the files as ZipWriter writes it, in the order given: names are not checked,
// so that an archive can be as hostile as a test needs.
std::vector<std::byte> ZipOf(
    const std::vector<std::pair<std::string, std::vector<std::byte>>>& files);

// Where the central directory of such an archive starts, as its end record says.
std::size_t CentralDirectoryOffset(std::span<const std::byte> zip);

// The items of a player file in the order given, each its bytes and its kind, with the trailer
// that ends them.
std::vector<std::byte> ItemArea(
    const std::vector<std::pair<std::string, std::vector<std::byte>>>& items);

// The stub, the items, then the movie as every player file carries it.
std::vector<std::byte> PlayerFileWithItems(std::span<const std::byte> stub,
                                           std::span<const std::byte> items,
                                           std::span<const std::byte> movie);

// A player file as vorlenta-pack makes it of a bundle: `files` (paths under content/, the movie
// not among them) zipped with a ruffle-bundle.toml naming the movie, and the settings.
std::vector<std::byte> BundledPlayerFile(
    std::span<const std::byte> movie, const PackedSettings& settings,
    const std::vector<std::pair<std::string, std::vector<std::byte>>>& files);

}  // namespace vorlenta::test
