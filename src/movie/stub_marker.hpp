#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace vorlenta {

// Every player stub carries these bytes (src/app/player_stub_marker.cpp), and vorlenta-pack
// takes as a stub only a file that carries them. Programs other than the stubs hold them only
// scrambled: the packer and the tests would otherwise pass for stubs themselves.
inline constexpr std::size_t StubMarkerSize = 31;
inline constexpr char StubMarkerKey = 0x5A;

consteval std::array<char, StubMarkerSize> ScrambledStubMarker() {
    constexpr std::string_view text = "\x7fVorlenta player stub marker 1\x7f";
    static_assert(text.size() == StubMarkerSize);
    std::array<char, StubMarkerSize> scrambled{};
    for (std::size_t i = 0; i < text.size(); ++i) {
        scrambled[i] = static_cast<char>(text[i] ^ StubMarkerKey);
    }
    return scrambled;
}

// The marker, unscrambled at run time.
std::vector<std::byte> StubMarker();

}  // namespace vorlenta
