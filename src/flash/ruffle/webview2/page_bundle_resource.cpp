/*
 * Finds the page bundle among the running program's own resources and gives a view of its bytes;
 * the span owns nothing, and a failed step ends in one Failure.
 */
#include "flash/ruffle/webview2/page_bundle_resource.hpp"

#include <windows.h>

#include "movie/failure.hpp"

namespace vorlenta {

std::span<const std::byte> PageBundleResource() {
    HRSRC found = FindResourceW(nullptr, L"VORLENTA_PAGE", RT_RCDATA);
    HGLOBAL loaded = found != nullptr ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) throw Failure("The player's page files are missing from it.");
    return {static_cast<const std::byte*>(bytes), SizeofResource(nullptr, found)};
}

}  // namespace vorlenta
