// Writes the movies the sound tests play: a 400 x 300 stage of one colour and a 440 Hz tone at
// half the largest amplitude, 16-bit mono at 44.1 kHz, for as long as the movie plays. The tone is
// an event sound (DefineSound, then StartSound on the first frame, repeated for hours) or a
// stream (SoundStreamHead, then a SoundStreamBlock on each of the 25 frames a second), its
// samples uncompressed or in MP3 frames taken from an MP3 file of the tone.
//
// usage: sound_movie OUT.swf event|stream pcm|mp3 [TONE.mp3]
#include <cstdint>
#include <cstdio>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "mp3_frames.hpp"
#include "swf_writer.hpp"
#include "test_files.hpp"

namespace {

using namespace vorlenta::test;

constexpr unsigned SampleRate = 44100;
constexpr unsigned FramesPerSecond = 25;
constexpr unsigned SamplesPerFrame = SampleRate / FramesPerSecond;
constexpr double Frequency = 440;
constexpr double Amplitude = 0.5;
// A whole number of the tone's periods, so that the sound repeats without a click.
constexpr unsigned ToneSeconds = 5;
constexpr std::uint16_t SoundId = 1;
constexpr std::uint16_t Repeats = 65535;
constexpr Rgb Background{0x1E, 0x5A, 0xA8};

SwfWriter MovieOf(unsigned frames) {
    SwfWriter::Header header;
    header.frame = {0, 8000, 0, 6000};
    header.frameRate = FramesPerSecond << 8;
    header.frameCount = static_cast<std::uint16_t>(frames);
    SwfWriter movie(header);
    movie.SetBackgroundColor(Background);
    return movie;
}

std::vector<std::byte> EventSound(bool mp3, const std::vector<std::byte>& mp3File) {
    SoundData sound;
    if (mp3) {
        sound.format = SoundFormat::Mp3;
        for (const Mp3Frame& frame : Mp3Frames(mp3File)) {
            sound.bytes.insert(sound.bytes.end(), frame.bytes.begin(), frame.bytes.end());
            sound.sampleCount += frame.samples;
        }
    } else {
        sound.sampleCount = ToneSeconds * SampleRate;
        sound.bytes = SineSamples(Frequency, Amplitude, SampleRate, sound.sampleCount);
    }
    return MovieOf(1)
        .DefineSound(SoundId, sound)
        .StartSound(SoundId, Repeats)
        .ShowFrame()
        .End()
        .Finish(Compression::Zlib);
}

std::vector<std::byte> UncompressedStream() {
    const unsigned frames = ToneSeconds * FramesPerSecond;
    SwfWriter movie = MovieOf(frames);
    movie.SoundStreamHead(SoundFormat::UncompressedLittleEndian, SoundRate::Hz44100,
                          SamplesPerFrame);
    const std::vector<std::byte> tone =
        SineSamples(Frequency, Amplitude, SampleRate, frames * SamplesPerFrame);
    for (unsigned frame = 0; frame < frames; ++frame) {
        movie.SoundStreamBlock(
            std::span(tone).subspan(frame * SamplesPerFrame * 2, SamplesPerFrame * 2));
        movie.ShowFrame();
    }
    return movie.End().Finish(Compression::Zlib);
}

// Each movie frame takes the MP3 frames that start before its own end, counted in samples; its
// seek count is how many of their samples come before the movie frame's start.
std::vector<std::byte> Mp3Stream(const std::vector<std::byte>& mp3File) {
    const std::vector<Mp3Frame> mp3 = Mp3Frames(mp3File);
    unsigned totalSamples = 0;
    for (const Mp3Frame& frame : mp3) totalSamples += frame.samples;
    const unsigned frames = totalSamples / SamplesPerFrame;
    SwfWriter movie = MovieOf(frames);
    movie.SoundStreamHead(SoundFormat::Mp3, SoundRate::Hz44100, SamplesPerFrame);
    std::size_t next = 0;
    unsigned nextStart = 0;
    for (unsigned frame = 0; frame < frames; ++frame) {
        const unsigned frameStart = frame * SamplesPerFrame;
        const unsigned firstStart = nextStart;
        std::vector<std::byte> bytes;
        unsigned samples = 0;
        while (next < mp3.size() && nextStart < frameStart + SamplesPerFrame) {
            bytes.insert(bytes.end(), mp3[next].bytes.begin(), mp3[next].bytes.end());
            samples += mp3[next].samples;
            nextStart += mp3[next].samples;
            ++next;
        }
        const int seek =
            samples == 0 ? 0 : static_cast<int>(frameStart) - static_cast<int>(firstStart);
        movie.Mp3StreamBlock(static_cast<std::uint16_t>(samples), static_cast<std::int16_t>(seek),
                             bytes);
        movie.ShowFrame();
    }
    return movie.End().Finish(Compression::Zlib);
}

int Usage(const char* program) {
    std::fprintf(stderr, "usage: %s OUT.swf event|stream pcm|mp3 [TONE.mp3]\n", program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Usage(argv[0]);
    const std::string kind = argv[2];
    const std::string coding = argv[3];
    const bool mp3 = coding == "mp3";
    if ((kind != "event" && kind != "stream") || (coding != "pcm" && !mp3) ||
        argc != (mp3 ? 5 : 4)) {
        return Usage(argv[0]);
    }
    try {
        const std::vector<std::byte> mp3File = mp3 ? ReadBytes(argv[4]) : std::vector<std::byte>{};
        WriteBytes(argv[1], kind == "event" ? EventSound(mp3, mp3File)
                            : mp3           ? Mp3Stream(mp3File)
                                            : UncompressedStream());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}
