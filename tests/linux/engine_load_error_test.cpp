/*
 * Checks the message made from the reason the movie engine failed to load: a fixed opening, then
 * either advice to install WebKitGTK with the reason in brackets, or the reason unchanged.
 */
#include "flash/ruffle/webkitgtk/engine_load_error.hpp"

#include <gtest/gtest.h>

namespace vorlenta {
namespace {

TEST(EngineLoadErrorTest, NamesThePackageWhenAWebKitLibraryIsMissing) {
    struct Case {
        std::string why;
        std::string expected;
    };
    const std::string prefix = "The player's movie engine cannot be loaded: ";
    const std::string missing = "cannot open shared object file: No such file or directory";
    // The GStreamer case fails with the same wording as the WebKit ones, so the advice has to
    // depend on which library is named, not on a file being missing.
    const Case cases[] = {
        {"libwebkit2gtk-4.1.so.0: " + missing,
         prefix +
             "it needs WebKitGTK, which is missing. Install the package libwebkit2gtk-4.1-0 "
             "(libwebkit2gtk-4.1.so.0: " +
             missing + ")."},
        {"libjavascriptcoregtk-4.1.so.0: " + missing,
         prefix +
             "it needs WebKitGTK, which is missing. Install the package libwebkit2gtk-4.1-0 "
             "(libjavascriptcoregtk-4.1.so.0: " +
             missing + ")."},
        {"libgstreamer-1.0.so.0: " + missing, prefix + "libgstreamer-1.0.so.0: " + missing},
        {"it is missing from the program", prefix + "it is missing from the program"},
    };
    for (const Case& c : cases) EXPECT_EQ(EngineLoadError(c.why), c.expected) << c.why;
}

}  // namespace
}  // namespace vorlenta
