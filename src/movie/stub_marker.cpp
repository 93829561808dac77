#include "movie/stub_marker.hpp"

namespace vorlenta {

std::vector<std::byte> StubMarker() {
    // Read at run time, so that the compiler cannot fold the whole marker into this program.
    static volatile char key = StubMarkerKey;
    std::vector<std::byte> marker;
    for (const char c : ScrambledStubMarker()) marker.push_back(static_cast<std::byte>(c ^ key));
    return marker;
}

}  // namespace vorlenta
