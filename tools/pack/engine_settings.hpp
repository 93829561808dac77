#pragma once

#include <string_view>

namespace vorlenta::pack {

// Which engine passes over a bundle's [player] setting `name`: "" when Ruffle and the Flash
// control both take it, else words for info ("the Flash control ignores it").
std::string_view EnginesIgnoring(std::string_view name);

}  // namespace vorlenta::pack
