#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace vorlenta::test {

// One MPEG audio Layer III frame of a file, and the samples it decodes to.
struct Mp3Frame {
    std::span<const std::byte> bytes;
    unsigned samples = 0;
    unsigned sampleRate = 0;
};

// The Layer III frames of an MP3 file, in order, as an SWF movie carries them: what lies between
// them (an ID3 tag, say) is left out. Throws std::invalid_argument when the file holds none, or
// ends inside a frame.
std::vector<Mp3Frame> Mp3Frames(std::span<const std::byte> file);

}  // namespace vorlenta::test
