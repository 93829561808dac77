/*
 * Splits an MP3 file into its Layer III frames by reading headers alone, without decoding audio.
 * Mp3Frames walks the file from the front and asks ReadHeader at each position: a header gives the
 * length to jump, anything else moves the walk on by one byte. The frames returned are views into
 * the caller's bytes, which must outlive them.
 */
#include "support/mp3_frames.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace vorlenta::test {
namespace {

constexpr std::size_t HeaderSize = 4;

enum class MpegVersion { One, Two, TwoAndAHalf };

struct FrameHeader {
    // In bytes, with the four of the header and the padding counted.
    std::size_t size = 0;
    unsigned samples = 0;
    unsigned sampleRate = 0;
};

// The header at `bytes`, when it starts a Layer III frame: an 11-bit sync word, then the version,
// the layer, and the bit rate and sample rate by index.
std::optional<FrameHeader> ReadHeader(std::span<const std::byte> bytes) {
    if (bytes.size() < HeaderSize) return std::nullopt;
    const auto byte = [&](std::size_t i) { return std::to_integer<unsigned>(bytes[i]); };
    if (byte(0) != 0xFF || (byte(1) & 0xE0) != 0xE0) return std::nullopt;
    const unsigned versionBits = byte(1) >> 3 & 3;
    const unsigned layerBits = byte(1) >> 1 & 3;
    const unsigned bitRateIndex = byte(2) >> 4;
    const unsigned sampleRateIndex = byte(2) >> 2 & 3;
    const unsigned padding = byte(2) >> 1 & 1;
    constexpr unsigned LayerThree = 1;
    // Version 1 and sample rate 3 are reserved, bit rate 15 is invalid, and bit rate 0 (free
    // format) gives no length to compute. Refusing them also keeps both indexes inside the tables
    // below.
    if (versionBits == 1 || layerBits != LayerThree || bitRateIndex == 0 || bitRateIndex == 15 ||
        sampleRateIndex == 3) {
        return std::nullopt;
    }
    const MpegVersion version = versionBits == 3   ? MpegVersion::One
                                : versionBits == 2 ? MpegVersion::Two
                                                   : MpegVersion::TwoAndAHalf;
    // Kilobits per second.
    constexpr std::array<unsigned, 15> VersionOneRates{0,   32,  40,  48,  56,  64,  80, 96,
                                                       112, 128, 160, 192, 224, 256, 320};
    constexpr std::array<unsigned, 15> VersionTwoRates{0,  8,  16, 24,  32,  40,  48, 56,
                                                       64, 80, 96, 112, 128, 144, 160};
    constexpr std::array<unsigned, 3> VersionOneSampleRates{44100, 48000, 32000};
    const bool one = version == MpegVersion::One;
    const unsigned bitRate = (one ? VersionOneRates : VersionTwoRates)[bitRateIndex] * 1000;
    const unsigned divisor = one ? 1 : version == MpegVersion::Two ? 2 : 4;
    const unsigned sampleRate = VersionOneSampleRates[sampleRateIndex] / divisor;
    const unsigned samples = one ? 1152 : 576;
    // Dividing the samples by 8 first is exact (144 or 72); only the last division rounds down. At
    // 128 kbit/s and 44100 Hz, 144 * 128000 / 44100 gives 417, or 418 with padding.
    return FrameHeader{samples / 8 * bitRate / sampleRate + padding, samples, sampleRate};
}

}  // namespace

std::vector<Mp3Frame> Mp3Frames(std::span<const std::byte> file) {
    std::vector<Mp3Frame> frames;
    std::size_t offset = 0;
    while (offset < file.size()) {
        const std::optional<FrameHeader> header = ReadHeader(file.subspan(offset));
        if (!header) {
            ++offset;
            continue;
        }
        // Compared with what is left, so a frame ending exactly at the file's end is accepted.
        if (header->size > file.size() - offset) {
            throw std::invalid_argument("the MP3 file ends inside a frame");
        }
        frames.push_back({file.subspan(offset, header->size), header->samples, header->sampleRate});
        // Jumping the whole frame keeps audio data that looks like a header from being taken for
        // one.
        offset += header->size;
    }
    if (frames.empty()) throw std::invalid_argument("the file holds no MP3 frame");
    return frames;
}

}  // namespace vorlenta::test
