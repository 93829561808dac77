// Writes the movies of the saves tests, each a SharedObject "save" whose data.n counts:
//
// count: on its first frame, n = n + 1 and flush(); on its second, fscommand("quit"), so that
//        the player ends once the count is saved, then two minutes of empty frames, so that it
//        never comes round to count again as the window closes. Started k times, it has saved
//        n = k.
// flush-loop: n = n + 1 and flush(), ten times a frame, frame after frame, until the player is
//        ended.
//
// Version 6, in which an undefined n counts as 0, as the movies of that time relied on.
//
// usage: saves_movie count|flush-loop OUT.swf
#include <cstdint>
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

// so = SharedObject.getLocal("save"); so.data.n = so.data.n + 1; so.flush()
Actions CountAndFlush() {
    Actions actions;
    actions.PushString("so").PushString("save").PushInteger(1);
    actions.PushString("SharedObject").GetVariable().PushString("getLocal").CallMethod();
    actions.SetVariable();
    actions.PushString("so").GetVariable().PushString("data").GetMember().PushString("n");
    actions.PushString("so").GetVariable().PushString("data").GetMember().PushString("n");
    actions.GetMember().PushInteger(1).Add().SetMember();
    actions.PushInteger(0).PushString("so").GetVariable().PushString("flush");
    actions.CallMethodAndDropResult();
    return actions;
}

// i = 0; while (i < 10) { count and flush; i = i + 1 }
Actions FlushTenTimes() {
    Actions condition;
    condition.PushString("i").GetVariable().PushInteger(10).Less();
    Actions body = CountAndFlush();
    body.PushString("i").PushString("i").GetVariable().PushInteger(1).Add().SetVariable();
    Actions actions;
    actions.PushString("i").PushInteger(0).SetVariable().While(condition, body);
    return actions;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc == 3 ? argv[1] : "";
    if (kind != "count" && kind != "flush-loop") {
        std::fprintf(stderr, "usage: %s count|flush-loop OUT.swf\n", argv[0]);
        return 2;
    }
    SwfWriter::Header header;
    header.version = 6;
    header.frame = Rect{0, 4000, 0, 3000};
    constexpr std::uint16_t EmptyFrames = 24 * 120;
    header.frameCount = kind == "count" ? 2 + EmptyFrames : 2;
    SwfWriter swf(header);
    swf.SetBackgroundColor(Rgb{0x1E, 0x5A, 0xA8});
    if (kind == "count") {
        swf.DoAction(CountAndFlush()).ShowFrame();
        swf.DoAction(Actions().FsCommand("quit", "")).ShowFrame();
        for (int frame = 0; frame < EmptyFrames; ++frame) swf.ShowFrame();
    } else {
        swf.DoAction(FlushTenTimes()).ShowFrame();
        swf.DoAction(FlushTenTimes()).ShowFrame();
    }
    const std::vector<std::byte> bytes = swf.End().Finish(Compression::Zlib);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return out.good() ? 0 : 1;
}
