// Writes the movies of the network tests. The reader reads from a server at BASE_URL by every
// kind of load ActionScript 2 has, at its first frame, then every second reports what each load
// has brought so far to BASE_URL/report, in a POST of its variables: the test waits until a report
// holds what the server sent. The child is the movie the reader loads into a clip: it sets
// `marker` on its own timeline.
//
// usage: network_movie reader OUT.swf BASE_URL
//        network_movie child OUT.swf
#include <cstdio>
#include <fstream>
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
constexpr int TotalFrames = FramesPerSecond * 120;
constexpr Rect Stage{0, 8000, 0, 6000};

// name = new Class()
void New(Actions& actions, const std::string& name, const std::string& type) {
    actions.PushString(name).PushInteger(0).PushString(type).NewObject().SetVariable();
}

// object.member = text
void SetText(Actions& actions, const std::string& object, const std::string& member,
             const std::string& text) {
    actions.PushString(object).GetVariable().PushString(member).PushString(text).SetMember();
}

// object.method(arguments...), with string arguments; the result dropped.
void Call(Actions& actions, const std::string& object, const std::string& method,
          const std::vector<std::string>& arguments) {
    for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument) {
        actions.PushString(*argument);
    }
    actions.PushInteger(static_cast<std::int32_t>(arguments.size()));
    actions.PushString(object).GetVariable().PushString(method).CallMethodAndDropResult();
}

// Pushes object.member, or object.member.inner.
void PushMember(Actions& actions, const std::string& object, const std::string& member,
                const std::string& inner = "") {
    actions.PushString(object).GetVariable().PushString(member).GetMember();
    if (!inner.empty()) actions.PushString(inner).GetMember();
}

Actions Loads(const std::string& base) {
    Actions loads;
    loads.PushString(base + "vars.txt").PushString("_root").LoadVariables();

    New(loads, "fetched", "LoadVars");
    Call(loads, "fetched", "load", {base + "loadvars.txt"});

    // The request's variables go out; the answer's come into a reply of its own.
    for (const std::string method : {"POST", "GET"}) {
        const std::string asking = "asking" + method;
        const std::string reply = "reply" + method;
        New(loads, asking, "LoadVars");
        New(loads, reply, "LoadVars");
        SetText(loads, asking, "question", "sent by " + method);
        loads.PushString(method).PushString(reply).GetVariable().PushString(base + "echo");
        loads.PushInteger(3).PushString(asking).GetVariable().PushString("sendAndLoad");
        loads.CallMethodAndDropResult();
    }

    New(loads, "document", "XML");
    Call(loads, "document", "load", {base + "data.xml"});

    Call(loads, "_root", "createEmptyMovieClip", {"child", "2"});
    Call(loads, "child", "loadMovie", {base + "child.swf"});
    Call(loads, "_root", "createEmptyMovieClip", {"picture", "3"});
    Call(loads, "picture", "loadMovie", {base + "picture.png"});

    // loadSound(url, false): an event sound, loaded whole before it plays.
    New(loads, "tone", "Sound");
    loads.PushInteger(0).PushString(base + "tone.mp3").PushInteger(2);
    loads.PushString("tone").GetVariable().PushString("loadSound").CallMethodAndDropResult();
    return loads;
}

// report = new LoadVars(); report.KIND = what that load brought; ...;
// report.sendAndLoad(BASE_URL + "report", report, "POST")
Actions Report(const std::string& base) {
    Actions report;
    New(report, "report", "LoadVars");
    const auto field = [&report](const std::string& kind) {
        report.PushString("report").GetVariable().PushString(kind);
    };
    field("loadVariables");
    report.PushString("_root").GetVariable().PushString("fromVars").GetMember().SetMember();
    field("loadVarsLoad");
    PushMember(report, "fetched", "fromLoadVars");
    report.SetMember();
    for (const std::string method : {"POST", "GET"}) {
        field("sendAndLoad" + method);
        PushMember(report, "reply" + method, "answer");
        report.SetMember();
    }
    field("xml");
    report.PushInteger(0).PushString("document").GetVariable().PushString("toString");
    report.CallMethod().SetMember();
    field("loadMovie");
    PushMember(report, "child", "marker");
    report.SetMember();
    field("imageWidth");
    PushMember(report, "picture", "_width");
    report.SetMember();
    field("imageHeight");
    PushMember(report, "picture", "_height");
    report.SetMember();
    field("soundDuration");
    PushMember(report, "tone", "duration");
    report.SetMember();
    report.PushString("POST").PushString("report").GetVariable().PushString(base + "report");
    report.PushInteger(3).PushString("report").GetVariable().PushString("sendAndLoad");
    report.CallMethodAndDropResult();
    return report;
}

std::vector<std::byte> Reader(const std::string& base) {
    SwfWriter::Header header;
    header.frame = Stage;
    header.frameRate = FramesPerSecond << 8;
    header.frameCount = TotalFrames;
    SwfWriter swf(header);
    swf.SetBackgroundColor(Rgb{0x1E, 0x5A, 0xA8});
    const Actions report = Report(base);
    for (int frame = 1; frame <= TotalFrames; ++frame) {
        if (frame == 1) swf.DoAction(Loads(base));
        if (frame % FramesPerSecond == 0) swf.DoAction(report);
        swf.ShowFrame();
    }
    return swf.End().Finish(Compression::Zlib);
}

std::vector<std::byte> Child() {
    SwfWriter::Header header;
    header.frame = Rect{0, 2000, 0, 2000};
    SwfWriter swf(header);
    swf.DefineRectangleShape(1, Rect{0, 2000, 0, 2000}, Rgb{0xFF, 0xD2, 0x00});
    swf.PlaceObject(1, 1, 0, 0);
    Actions marker;
    marker.PushString("marker").PushString("child movie loaded").SetVariable();
    swf.DoAction(marker).ShowFrame();
    return swf.End().Finish(Compression::None);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "";
    std::vector<std::byte> bytes;
    if (kind == "reader" && argc == 4) {
        bytes = Reader(argv[3]);
    } else if (kind == "child" && argc == 3) {
        bytes = Child();
    } else {
        std::fprintf(stderr, "usage: %s reader OUT.swf BASE_URL | child OUT.swf\n", argv[0]);
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out.good() ? 0 : 1;
}
