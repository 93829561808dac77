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
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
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

// An ActionScript 3 program (ABC) of one script, written as the file format has it: its one
// slot `loader` holds a URLLoader reading BASE_URL/vars.txt, whose "complete" listener reports
// the body it read as `urlLoader`, in a GET of BASE_URL/report.
class AbcWriter {
public:
    std::vector<std::byte> bytes;

    void U8(unsigned value) { bytes.push_back(static_cast<std::byte>(value)); }
    void U16(unsigned value) {
        U8(value & 0xFF);
        U8(value >> 8);
    }
    void U30(unsigned value) {
        do {
            const unsigned low = value & 0x7F;
            value >>= 7;
            U8(value != 0 ? low | 0x80 : low);
        } while (value != 0);
    }
    void Text(const std::string& text) {
        U30(static_cast<unsigned>(text.size()));
        for (const char c : text) U8(static_cast<unsigned char>(c));
    }
    void Append(const std::vector<std::byte>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
    }
};

std::vector<std::byte> UrlLoaderAbc(const std::string& base) {
    // Strings, counted from 1.
    enum : unsigned {
        SEmpty = 1,
        SFlashNet,
        SUrlLoader,
        SUrlRequest,
        SLoader,
        SData,
        SAddEventListener,
        SEscape,
        SComplete,
        SVarsUrl,
        SReportUrl,
        StringCount = SReportUrl
    };
    const std::vector<std::string> strings = {"",
                                              "flash.net",
                                              "URLLoader",
                                              "URLRequest",
                                              "loader",
                                              "data",
                                              "addEventListener",
                                              "escape",
                                              "complete",
                                              base + "vars.txt",
                                              base + "report?urlLoader="};
    // Package namespaces, counted from 1: the public one and flash.net.
    enum : unsigned { NPublic = 1, NFlashNet };
    // QNames, counted from 1.
    enum : unsigned { MUrlLoader = 1, MUrlRequest, MLoader, MData, MAddEventListener, MEscape };
    const std::pair<unsigned, unsigned> names[] = {
        {NFlashNet, SUrlLoader}, {NFlashNet, SUrlRequest},     {NPublic, SLoader},
        {NPublic, SData},        {NPublic, SAddEventListener}, {NPublic, SEscape}};

    AbcWriter abc;
    abc.U16(16);
    abc.U16(46);
    abc.U30(0);  // ints
    abc.U30(0);  // uints
    abc.U30(0);  // doubles
    abc.U30(StringCount + 1);
    for (const std::string& text : strings) abc.Text(text);
    abc.U30(3);
    for (const unsigned name : {SEmpty, SFlashNet}) {
        abc.U8(0x16);  // PackageNamespace
        abc.U30(name);
    }
    abc.U30(0);  // namespace sets
    abc.U30(std::size(names) + 1);
    for (const auto& [space, name] : names) {
        abc.U8(0x07);  // QName
        abc.U30(space);
        abc.U30(name);
    }
    // Method 0, the script's initialiser; method 1, the listener, of one parameter.
    abc.U30(2);
    abc.U30(0);
    abc.U30(0);
    abc.U30(0);
    abc.U8(0);
    abc.U30(1);
    abc.U30(0);
    abc.U30(0);
    abc.U30(0);
    abc.U8(0);
    abc.U30(0);  // metadata
    abc.U30(0);  // classes
    abc.U30(1);  // scripts: initialiser 0, one slot trait `loader`
    abc.U30(0);
    abc.U30(1);
    abc.U30(MLoader);
    abc.U8(0);  // Slot
    abc.U30(0);
    abc.U30(0);
    abc.U30(0);

    AbcWriter init;
    init.U8(0xD0);  // getlocal0
    init.U8(0x30);  // pushscope
    init.U8(0x64);  // getglobalscope
    init.U8(0x60);  // getlex URLLoader
    init.U30(MUrlLoader);
    init.U8(0x60);  // getlex URLRequest
    init.U30(MUrlRequest);
    init.U8(0x2C);  // pushstring
    init.U30(SVarsUrl);
    init.U8(0x42);  // construct 1: the request
    init.U30(1);
    init.U8(0x42);  // construct 1: the loader, which starts to load
    init.U30(1);
    init.U8(0x61);  // setproperty loader
    init.U30(MLoader);
    init.U8(0x60);  // getlex loader
    init.U30(MLoader);
    init.U8(0x2C);  // pushstring "complete"
    init.U30(SComplete);
    init.U8(0x40);  // newfunction 1
    init.U30(1);
    init.U8(0x4F);  // callpropvoid addEventListener 2
    init.U30(MAddEventListener);
    init.U30(2);
    init.U8(0x47);  // returnvoid

    AbcWriter listener;
    listener.U8(0x60);  // getlex URLLoader
    listener.U30(MUrlLoader);
    listener.U8(0x60);  // getlex URLRequest
    listener.U30(MUrlRequest);
    listener.U8(0x2C);  // pushstring the report's address
    listener.U30(SReportUrl);
    listener.U8(0x5D);  // findpropstrict escape
    listener.U30(MEscape);
    listener.U8(0x60);  // getlex loader
    listener.U30(MLoader);
    listener.U8(0x66);  // getproperty data
    listener.U30(MData);
    listener.U8(0x46);  // callproperty escape 1
    listener.U30(MEscape);
    listener.U30(1);
    listener.U8(0xA0);  // add
    listener.U8(0x42);  // construct 1
    listener.U30(1);
    listener.U8(0x42);  // construct 1
    listener.U30(1);
    listener.U8(0x29);  // pop
    listener.U8(0x47);  // returnvoid

    abc.U30(2);
    for (const auto& [method, stack, locals, scope, code] :
         {std::tuple{0u, 4u, 1u, 0u, &init}, std::tuple{1u, 6u, 2u, 1u, &listener}}) {
        abc.U30(method);
        abc.U30(stack);
        abc.U30(locals);
        abc.U30(scope);      // init scope depth
        abc.U30(scope + 1);  // max scope depth
        abc.U30(static_cast<unsigned>(code->bytes.size()));
        abc.Append(code->bytes);
        abc.U30(0);  // exceptions
        abc.U30(0);  // traits
    }
    return abc.bytes;
}

std::vector<std::byte> UrlLoaderReader(const std::string& base) {
    SwfWriter::Header header;
    header.frame = Stage;
    SwfWriter swf(header);
    const std::byte actionScript3[] = {std::byte{0x08}, std::byte{0}, std::byte{0}, std::byte{0}};
    swf.Tag(69, actionScript3);  // FileAttributes
    swf.SetBackgroundColor(Rgb{0x1E, 0x5A, 0xA8});
    AbcWriter doAbc;
    for (int i = 0; i < 4; ++i) doAbc.U8(0);  // flags: run at once, not lazily
    doAbc.U8(0);                              // an empty name
    doAbc.Append(UrlLoaderAbc(base));
    swf.Tag(82, doAbc.bytes).ShowFrame();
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
    } else if (kind == "url-loader" && argc == 4) {
        bytes = UrlLoaderReader(argv[3]);
    } else if (kind == "child" && argc == 3) {
        bytes = Child();
    } else {
        std::fprintf(stderr,
                     "usage: %s reader OUT.swf BASE_URL | url-loader OUT.swf BASE_URL | child "
                     "OUT.swf\n",
                     argv[0]);
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out.good() ? 0 : 1;
}
