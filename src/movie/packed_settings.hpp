#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "movie/player_settings.hpp"

namespace vorlenta {

// What the packer decided for the player, in a form the player reads without parsing TOML: the
// path of the movie in the bundle's content, whether the player file's folder is opened to the
// movie, and the engine settings.
struct PackedSettings {
    std::string movieName;  // empty without a bundle
    bool filesBeside = false;
    PlayerSettings engine;
    friend bool operator==(const PackedSettings&, const PackedSettings&) = default;
};

// What a record holds.
enum class PackedRecordKind : std::uint8_t {
    Movie = 1,        // name: the movie's path in the content
    FilesBeside = 2,  // no name or value
    Parameter = 3,    // a FlashVar
    Engine = 4,       // any other setting
};

// A run of records, each a kind (one byte), a name and a value (each a 32-bit little-endian
// length and that many bytes of UTF-8).
std::vector<std::byte> EncodePackedSettings(const PackedSettings& settings);

// nullopt when the bytes are not such a run, name an unknown kind, or give the movie or the
// folder twice.
std::optional<PackedSettings> DecodePackedSettings(std::span<const std::byte> bytes);

}  // namespace vorlenta
