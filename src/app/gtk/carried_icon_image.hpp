#pragma once

#include <cstddef>
#include <span>

#include "app/gtk/artwork.hpp"

namespace vorlenta {

// The picture of an icon file a player file carries (ICO or PNG), as GDK reads it: of an ICO
// file, the image it finds best. Throws Failure when GDK cannot read it.
PixbufPtr CarriedIconImage(std::span<const std::byte> iconFile);

}  // namespace vorlenta
