// Writes the movie the end-to-end tests play: a stage of the given size in twips, a blue
// background, a yellow card over the whole stage during the first second and nothing but the
// background for a long while after, so that a screenshot tells the first frames from the later
// ones and a restart from a resume.
//
// With a script address, the frame after the card asks the player to open it (getURL), and a
// green card covers the stage two seconds later: a screenshot that shows the green card proves
// the movie went on past its request, and one that shows the page's backdrop proves the script
// ran.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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
constexpr Rgb GreenCard{0x3C, 0xB3, 0x71};
constexpr int GreenCardFrame = CardFrames + 1 + 2 * FramesPerSecond;
constexpr std::uint16_t DoActionTag = 12;
constexpr std::uint8_t ActionGetUrl = 0x83;

// A DoAction body: getURL(url, "_self"), then the end of the actions.
std::vector<std::byte> GetUrlAction(const std::string& url) {
    const std::string target = "_self";
    const std::size_t length = url.size() + 1 + target.size() + 1;
    std::vector<std::byte> body{std::byte{ActionGetUrl}, std::byte(length & 0xFF),
                                std::byte(length >> 8)};
    for (const std::string& text : {url, target}) {
        for (char c : text) {
            body.push_back(std::byte(static_cast<unsigned char>(c)));
        }
        body.push_back(std::byte{0});
    }
    body.push_back(std::byte{0});
    return body;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s OUT.swf WIDTH_TWIPS HEIGHT_TWIPS [SCRIPT_URL]\n", argv[0]);
        return 2;
    }
    const std::string scriptUrl = argc == 5 ? argv[4] : "";
    const std::int32_t width = std::atoi(argv[2]);
    const std::int32_t height = std::atoi(argv[3]);

    SwfWriter::Header header;
    header.frame = Rect{0, width, 0, height};
    header.frameRate = FramesPerSecond << 8;
    header.frameCount = TotalFrames;
    SwfWriter movie(header);
    movie.SetBackgroundColor(Background).DefineRectangleShape(1, Rect{0, width, 0, height}, Card);
    movie.PlaceObject(1, 1, 0, 0);
    if (!scriptUrl.empty()) {
        movie.DefineRectangleShape(2, Rect{0, width, 0, height}, GreenCard);
    }
    for (int frame = 1; frame <= TotalFrames; ++frame) {
        if (frame == CardFrames + 1) {
            movie.RemoveObject(1);
            if (!scriptUrl.empty()) {
                movie.Tag(DoActionTag, GetUrlAction(scriptUrl));
            }
        }
        if (frame == GreenCardFrame && !scriptUrl.empty()) {
            movie.PlaceObject(2, 1, 0, 0);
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
