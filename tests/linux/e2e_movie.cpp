// Writes the movie the end-to-end tests play: a stage of the given size in twips, a blue
// background, a yellow card over the whole stage during the first second and nothing but the
// background for a long while after, so that a screenshot tells the first frames from the later
// ones and a restart from a resume.
//
// With a script address, the frame after the card asks the player to open it (getURL). Options
// add actions at given frames (counted from 1): an FSCommand, an ExternalInterface call with one
// argument, or an ExternalInterface callback that the page may call. A movie with any action
// shows a green card over the stage from two seconds after the yellow one: a screenshot that
// shows it proves the movie went on past its actions, and one that shows the page's backdrop
// proves a script ran.
//
// usage: e2e_movie OUT.swf WIDTH_TWIPS HEIGHT_TWIPS [SCRIPT_URL] [OPTION...]
//   --fscommand FRAME COMMAND ARGS   fscommand(COMMAND, ARGS)
//   --geturl FRAME URL TARGET        getURL(URL, TARGET)
//   --quit-after-keys COUNT          from the first frame, fscommand("quit", "") once the movie
//                                    has had COUNT key presses
//   --call FRAME FUNCTION ARG        ExternalInterface.call(FUNCTION, ARG)
//   --callback FRAME NAME            ExternalInterface.addCallback(NAME, null, function() {})
//   --uncompressed                   an FWS movie, not CWS
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "swf_writer.hpp"

namespace {

using vorlenta::test::Actions;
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

struct Movie {
    std::string path;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::map<int, Actions> actions;  // by frame
    Compression compression = Compression::Zlib;
};

// keys = 0; _root.onKeyDown = function() { keys = keys + 1; while (count - 1 < keys) { quit; keys =
// -count } }; Key.addListener(_root): a count that only grows, and one quit however many more
// keys come.
Actions QuitAfterKeys(int count) {
    Actions counting;
    counting.PushString("keys").PushString("keys").GetVariable().PushInteger(1).Add().SetVariable();
    Actions reached;
    reached.PushInteger(count - 1).PushString("keys").GetVariable().Less();
    Actions quit;
    quit.FsCommand("quit", "").PushString("keys").PushInteger(-count).SetVariable();
    counting.While(reached, quit);

    Actions listener;
    listener.PushString("keys").PushInteger(0).SetVariable();
    listener.PushString("_root").GetVariable().PushString("onKeyDown").PushFunction(counting);
    listener.SetMember();
    listener.PushString("_root").GetVariable().PushInteger(1);
    listener.PushString("Key").GetVariable().PushString("addListener").CallMethodAndDropResult();
    return listener;
}

int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s OUT.swf WIDTH_TWIPS HEIGHT_TWIPS [SCRIPT_URL] [--fscommand FRAME "
                 "COMMAND ARGS] [--geturl FRAME URL TARGET] [--quit-after-keys COUNT] [--call "
                 "FRAME FUNCTION ARG] "
                 "[--callback FRAME NAME] [--uncompressed]\n",
                 program);
    return 2;
}

bool ReadFrame(const char* text, int& frame) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 1 || value > TotalFrames) return false;
    frame = static_cast<int>(value);
    return true;
}

bool ParseOptions(int argc, char** argv, Movie& movie) {
    int next = 4;
    if (next < argc && std::string(argv[next]).rfind("--", 0) != 0) {
        movie.actions[CardFrames + 1].GetUrl(argv[next++], "_self");
    }
    while (next < argc) {
        const std::string option = argv[next++];
        const int left = argc - next;
        int frame = 0;
        int count = 0;  // read as a frame is: a small positive number
        if (option == "--uncompressed") {
            movie.compression = Compression::None;
        } else if (option == "--fscommand" && left >= 3 && ReadFrame(argv[next], frame)) {
            movie.actions[frame].FsCommand(argv[next + 1], argv[next + 2]);
            next += 3;
        } else if (option == "--geturl" && left >= 3 && ReadFrame(argv[next], frame)) {
            movie.actions[frame].GetUrl(argv[next + 1], argv[next + 2]);
            next += 3;
        } else if (option == "--quit-after-keys" && left >= 1 && ReadFrame(argv[next], count)) {
            movie.actions[1].Then(QuitAfterKeys(count));
            next += 1;
        } else if (option == "--call" && left >= 3 && ReadFrame(argv[next], frame)) {
            movie.actions[frame].CallExternalInterface(argv[next + 1], {argv[next + 2]});
            next += 3;
        } else if (option == "--callback" && left >= 2 && ReadFrame(argv[next], frame)) {
            movie.actions[frame].AddExternalCallback(argv[next + 1]);
            next += 2;
        } else {
            return false;
        }
    }
    return true;
}

std::vector<std::byte> Write(const Movie& movie) {
    SwfWriter::Header header;
    header.frame = Rect{0, movie.width, 0, movie.height};
    header.frameRate = FramesPerSecond << 8;
    header.frameCount = TotalFrames;
    SwfWriter swf(header);
    const Rect stage{0, movie.width, 0, movie.height};
    swf.SetBackgroundColor(Background).DefineRectangleShape(1, stage, Card);
    swf.PlaceObject(1, 1, 0, 0);
    const bool acts = !movie.actions.empty();
    if (acts) {
        swf.DefineRectangleShape(2, stage, GreenCard);
    }
    for (int frame = 1; frame <= TotalFrames; ++frame) {
        if (frame == CardFrames + 1) {
            swf.RemoveObject(1);
        }
        if (frame == GreenCardFrame && acts) {
            swf.PlaceObject(2, 1, 0, 0);
        }
        if (const auto found = movie.actions.find(frame); found != movie.actions.end()) {
            swf.DoAction(found->second);
        }
        swf.ShowFrame();
    }
    return swf.End().Finish(movie.compression);
}

}  // namespace

int main(int argc, char** argv) {
    Movie movie;
    if (argc < 4 || !ParseOptions(argc, argv, movie)) {
        return Usage(argv[0]);
    }
    movie.path = argv[1];
    movie.width = std::atoi(argv[2]);
    movie.height = std::atoi(argv[3]);

    const std::vector<std::byte> bytes = Write(movie);
    std::ofstream out(movie.path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out.good() ? 0 : 1;
}
