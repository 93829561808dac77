#pragma once

#include <cstddef>
#include <span>

namespace vorlenta {

// The page's bundle (resources/web/make_page_bundle.py) that the program carries as its resource
// VORLENTA_PAGE, where it stays mapped for the life of the process. Throws Failure
// when the program lacks it.
std::span<const std::byte> PageBundleResource();

}  // namespace vorlenta
