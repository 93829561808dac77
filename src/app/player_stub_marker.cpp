// The marker by which vorlenta-pack knows a player stub. Linked into the stubs only.
#include "app/player_stub_marker.hpp"

#include "movie/stub_marker.hpp"

namespace vorlenta {
namespace {

constexpr std::array<char, StubMarkerSize> Unscrambled() {
    std::array<char, StubMarkerSize> marker = ScrambledStubMarker();
    for (char& c : marker) c = static_cast<char>(c ^ StubMarkerKey);
    return marker;
}

[[gnu::used]] constinit const std::array<char, StubMarkerSize> PlayerStubMarker = Unscrambled();

}  // namespace

void KeepPlayerStubMarker() {
    static_cast<void>(*static_cast<const volatile char*>(PlayerStubMarker.data()));
}

}  // namespace vorlenta
