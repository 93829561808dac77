// The MP3 frames the sound movies carry: a frame's length and sample count come from its header
// (MPEG-1 and MPEG-2 differ in both), and what is not a frame is left out, so that a movie never
// carries a tag the player would try to decode.
#include "support/mp3_frames.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace vorlenta::test {
namespace {

// A frame of `size` bytes behind the header's four.
std::vector<std::byte> Frame(std::uint8_t second, std::uint8_t third, std::size_t size) {
    std::vector<std::byte> frame(size, std::byte{0x55});
    frame[0] = std::byte{0xFF};
    frame[1] = std::byte{second};
    frame[2] = std::byte{third};
    frame[3] = std::byte{0xC0};  // mono
    return frame;
}

struct FrameCase {
    const char* name;
    std::uint8_t second;  // sync, version, layer, no CRC
    std::uint8_t third;   // bit rate, sample rate, padding
    std::size_t size;
    unsigned samples;
    unsigned sampleRate;
};

void PrintTo(const FrameCase& c, std::ostream* out) {
    *out << c.name;
}

class Mp3FrameTest : public testing::TestWithParam<FrameCase> {};

TEST_P(Mp3FrameTest, IsAsLongAsItsHeaderSays) {
    const FrameCase& c = GetParam();
    std::vector<std::byte> file = Frame(c.second, c.third, c.size);
    const std::vector<std::byte> second = Frame(c.second, c.third, c.size);
    file.insert(file.end(), second.begin(), second.end());
    const std::vector<Mp3Frame> frames = Mp3Frames(file);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].bytes.size(), c.size);
    EXPECT_EQ(frames[1].bytes.data(), file.data() + c.size);
    EXPECT_EQ(frames[0].samples, c.samples);
    EXPECT_EQ(frames[0].sampleRate, c.sampleRate);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, Mp3FrameTest,
    testing::Values(FrameCase{"Mpeg1At128kAnd44k", 0xFB, 0x90, 417, 1152, 44100},
                    FrameCase{"Mpeg1Padded", 0xFB, 0x92, 418, 1152, 44100},
                    FrameCase{"Mpeg1At320kAnd48k", 0xFB, 0xE4, 960, 1152, 48000},
                    FrameCase{"Mpeg2At64kAnd22k", 0xF3, 0x80, 208, 576, 22050},
                    FrameCase{"Mpeg25At32kAnd11k", 0xE3, 0x40, 208, 576, 11025}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mp3FramesTest, LeavesOutWhatLiesBetweenFrames) {
    std::vector<std::byte> file{std::byte{'I'}, std::byte{'D'}, std::byte{'3'}, std::byte{0xFF},
                                std::byte{0x00}};
    const std::vector<std::byte> frame = Frame(0xFB, 0x90, 417);
    file.insert(file.end(), frame.begin(), frame.end());
    for (const char c : {'T', 'A', 'G'}) file.push_back(static_cast<std::byte>(c));
    const std::vector<Mp3Frame> frames = Mp3Frames(file);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes.data(), file.data() + 5);
}

TEST(Mp3FramesTest, RefusesAFileWithoutFramesOrCutShort) {
    EXPECT_THROW(Mp3Frames(std::vector<std::byte>(100, std::byte{0x20})), std::invalid_argument);
    const std::vector<std::byte> frame = Frame(0xFB, 0x90, 417);
    EXPECT_THROW(Mp3Frames(std::span(frame).first(400)), std::invalid_argument);
}

}  // namespace
}  // namespace vorlenta::test
