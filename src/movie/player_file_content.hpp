#pragma once

#include <memory>
#include <string>
#include <vector>

#include "movie/bundle_listing.hpp"
#include "movie/carried_bundle.hpp"
#include "movie/native_path.hpp"
#include "movie/player_settings.hpp"

namespace vorlenta {

// What a player file carries for its movie besides the movie itself.
struct PlayerFileContent {
    // The files the movie may load, its own among them; null when the player file carries none.
    std::unique_ptr<CarriedBundle> bundle;
    // The movie's path in the bundle's content ("game.swf", "swf/main.swf"): relative URLs
    // resolve against its folder. Empty without a bundle.
    std::string movieName;
    // Every file of the bundle with its size, by name; empty without one.
    std::vector<BundleEntry> entries;
    PlayerSettings settings;
    // Whether the maker opened the folder that holds the player file to the movie.
    bool filesBeside = false;
};

// Reads it from the player file; all empty when the file carries no movie or nothing but a movie,
// as every player file made before bundles. Reads the bundle's directory, never its files.
// Throws the damaged-file error ("the movie appended to FILE is damaged: ...") when what it
// carries is damaged or refused, and "cannot read FILE: ..." when the file cannot be read.
PlayerFileContent ReadPlayerFileContent(const NativePath& playerFile);

}  // namespace vorlenta
