// Writes the movie the end-to-end tests play: a stage of the given size in twips, a blue
// background, a yellow card over the whole stage during the first second and nothing but the
// background for a long while after, so that a screenshot tells the first frames from the later
// ones and a restart from a resume.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "swf_writer.hpp"

namespace {

using vorlenta::test::Compression;
using vorlenta::test::Rect;
using vorlenta::test::Rgb;
using vorlenta::test::SwfWriter;

constexpr int FramesPerSecond = 24;
constexpr int CardFrames = FramesPerSecond;
constexpr int TotalFrames = FramesPerSecond * 120;
constexpr Rgb Background{0x1E, 0x5A, 0xA8};
constexpr Rgb Card{0xFF, 0xD2, 0x00};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s OUT.swf WIDTH_TWIPS HEIGHT_TWIPS\n", argv[0]);
        return 2;
    }
    const std::int32_t width = std::atoi(argv[2]);
    const std::int32_t height = std::atoi(argv[3]);

    SwfWriter::Header header;
    header.frame = Rect{0, width, 0, height};
    header.frameRate = FramesPerSecond << 8;
    header.frameCount = TotalFrames;
    SwfWriter movie(header);
    movie.SetBackgroundColor(Background).DefineRectangleShape(1, Rect{0, width, 0, height}, Card);
    movie.PlaceObject(1, 1, 0, 0);
    for (int frame = 1; frame <= TotalFrames; ++frame) {
        if (frame == CardFrames + 1) {
            movie.RemoveObject(1);
        }
        movie.ShowFrame();
    }
    movie.End();

    const std::vector<std::byte> bytes = movie.Finish(Compression::Zlib);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out.good() ? 0 : 1;
}
