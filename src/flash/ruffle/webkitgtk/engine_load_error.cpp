/*
 * Searches the reason for the names of WebKitGTK's libraries to decide whether the message can
 * name a package to install; the reason itself is kept in the text either way.
 */
#include "flash/ruffle/webkitgtk/engine_load_error.hpp"

#include <array>

namespace vorlenta {
namespace {

// The libraries of WebKitGTK 4.1 that the engine links, all installed by this package.
constexpr std::string_view WebKitPackage = "libwebkit2gtk-4.1-0";
// Without the version at the end, so a reason that names "libwebkit2gtk-4.1.so.0" matches as well.
constexpr std::array WebKitLibraries{std::string_view("libwebkit2gtk-4.1.so"),
                                     std::string_view("libjavascriptcoregtk-4.1.so")};

}  // namespace

std::string EngineLoadError(std::string_view why) {
    const std::string prefix = "The player's movie engine cannot be loaded: ";
    for (const std::string_view library : WebKitLibraries) {
        if (why.find(library) != std::string_view::npos) {
            return prefix + "it needs WebKitGTK, which is missing. Install the package " +
                   std::string(WebKitPackage) + " (" + std::string(why) + ").";
        }
    }
    return prefix + std::string(why);
}

}  // namespace vorlenta
