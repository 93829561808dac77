/*
 * Builds the files of a small game in memory: a main movie whose first frame starts several loads,
 * and the files those loads ask for. Report turns a pushed value into an fscommand call;
 * LoadAndReport puts such a call in a handler and sets it on a new object before starting the
 * load. MainMovie strings these fragments into one action list, while the level movie makes its
 * own report when it plays. The paths in MakeMultiFileMovie have to match the URLs in the actions.
 */
#include "multi_file_movie.hpp"

#include <cstdint>

#include "swf_writer.hpp"
#include "test_files.hpp"

namespace vorlenta::test {
namespace {

// fscommand("exec", "vorlenta-result NAME " + value), of the value `pushValue` pushes.
Actions Report(std::string_view name, const Actions& pushValue) {
    Actions report;
    // GetURL2 takes the target from the top of the stack and the URL from below it, so the URL is
    // pushed first.
    report.PushString("FSCommand:exec");
    report.PushString(std::string(MultiFileResultPrefix) + std::string(name) + " ");
    report.Then(pushValue);
    // Joins the prefix and the value into one string, leaving two entries for GetURL2: for
    // `level2` the upper one is "vorlenta-result level2 loaded".
    report.Add();
    report.GetUrlOnStack(Actions::UrlTarget::Window);
    return report;
}

// arguments[0], in a function of ActionScript 1.
Actions FirstArgument() {
    Actions argument;
    argument.PushString("arguments").GetVariable().PushInteger(0).GetMember();
    return argument;
}

// NAME = new KIND(); NAME.HANDLER = function() { report arguments[0] }; NAME.METHOD(url, more...)
Actions LoadAndReport(std::string_view variable, std::string_view kind, std::string_view handler,
                      std::string_view method, std::string_view url, bool withFalse,
                      std::string_view report) {
    Actions actions;
    // The name stays at the bottom for SetVariable, while NewObject consumes the argument count 0
    // and the class name and leaves the object above it.
    actions.PushString(variable).PushInteger(0).PushString(kind).NewObject().SetVariable();
    actions.PushString(variable).GetVariable().PushString(handler);
    actions.PushFunction(Report(report, FirstArgument()));
    actions.SetMember();
    // Arguments go on last first, so the false of loadSound(url, false), given as 0, lies below
    // the URL and the count becomes 2.
    if (withFalse) actions.PushInteger(0);
    actions.PushString(url).PushInteger(withFalse ? 2 : 1);
    actions.PushString(variable).GetVariable().PushString(method).CallMethodAndDropResult();
    return actions;
}

std::vector<std::byte> MainMovie() {
    Actions actions;
    Actions level;
    level.PushString("level").GetVariable();
    actions.Then(Report("flashvar", level));
    actions.Then(LoadAndReport("lv", "LoadVars", "onData", "load", "data.txt", false, "data"));
    actions.Then(LoadAndReport("xml", "XML", "onData", "load", "data/config.xml", false, "config"));
    actions.Then(
        LoadAndReport("music", "Sound", "onLoad", "loadSound", "music.mp3", true, "music"));
    // _root.createEmptyMovieClip("holder", 1); loadMovie("levels/level2.swf", "holder")
    actions.PushInteger(1).PushString("holder").PushInteger(2);
    actions.PushString("_root").GetVariable().PushString("createEmptyMovieClip");
    actions.CallMethodAndDropResult();
    // The clip "holder" has to exist by now, because the Movie target makes this string a clip's
    // path.
    actions.PushString("levels/level2.swf").PushString("holder");
    actions.GetUrlOnStack(Actions::UrlTarget::Movie);
    actions.Stop();

    SwfWriter movie({});
    movie.SetBackgroundColor({0x1E, 0x5A, 0xA8}).DoAction(actions).ShowFrame().End();
    return movie.Finish(Compression::Zlib);
}

std::vector<std::byte> LevelMovie() {
    Actions loaded;
    loaded.PushString("loaded");
    Actions actions = Report("level2", loaded);
    actions.Stop();
    SwfWriter movie({});
    movie.DoAction(actions).ShowFrame().End();
    return movie.Finish(Compression::None);
}

// A second of silent MPEG-1 Layer III frames, 128 kbit/s, 44.1 kHz, mono: frames whose side
// information is all zero decode to silence.
std::vector<std::byte> SilentMp3() {
    // 144 * 128000 / 44100 is 417.96, cut to 417 for a frame without padding. At 1152 samples a
    // frame, 39 frames last about 1.02 s.
    constexpr std::size_t FrameBytes = 417;
    std::vector<std::byte> file;
    for (int frame = 0; frame < 39; ++frame) {
        const std::size_t start = file.size();
        // The new bytes are zero, which gives the silent side information; just the four header
        // bytes are then set.
        file.resize(start + FrameBytes);
        file[start] = std::byte{0xFF};
        file[start + 1] = std::byte{0xFB};
        file[start + 2] = std::byte{0x90};
        file[start + 3] = std::byte{0xC4};
    }
    return file;
}

}  // namespace

MultiFileMovie MakeMultiFileMovie() {
    return {{
        {"main.swf", MainMovie()},
        {"levels/level2.swf", LevelMovie()},
        {"data.txt", Bytes("score=42&name=Vorlenta")},
        {"data/config.xml", Bytes("<config level=\"3\"/>")},
        {"music.mp3", SilentMp3()},
    }};
}

}  // namespace vorlenta::test
