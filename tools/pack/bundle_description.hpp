#pragma once

#include <string>
#include <string_view>

#include "movie/player_settings.hpp"

namespace vorlenta::pack {

// What a ruffle-bundle.toml says: [bundle] name and url, and the [player] settings.
struct BundleDescription {
    std::string name;
    std::string movieName;  // the file bundle.url names, as a path under content/
    PlayerSettings settings;
};

// Throws BundleError naming the fault: TOML that does not parse, a [bundle] without a name or a
// url, a url that names no file under content/ (file:///PATH, PATH percent-encoded), a [player]
// value that is not a string, a number or true or false, or parameters that are not a table.
BundleDescription ParseBundleDescription(std::string_view toml);

// The description of a bundle made from a content folder, which has none of its own.
std::string DescribeContent(std::string_view name, std::string_view movieName);

}  // namespace vorlenta::pack
