// The SWF header parser, over the movie as input.
#include <cstdint>
#include <span>

#include "movie/failure.hpp"
#include "movie/swf_header.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A Failure is an accepted refusal; any other exception escapes and ends the run as a finding.
    try {
        const vorlenta::MovieHeader header =
            vorlenta::ParseMovieHeader(std::as_bytes(std::span(data, size)), "input");
        // A header reported as NotSwf must have its version and stage size at zero.
        if (header.signature == vorlenta::Signature::NotSwf &&
            (header.version != 0 || header.StageWidthTwips() != 0 ||
             header.StageHeightTwips() != 0)) {
            __builtin_trap();
        }
    } catch (const vorlenta::Failure&) {
    }
    return 0;
}
