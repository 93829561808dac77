// Writes the movie of the steady-state benchmark: busy in ActionScript and in drawing on every
// frame, with a patch in the stage's top-left corner whose colour counts the frames, so that a
// probe reading that one pixel sees each frame shown and each one skipped.
//
// On every frame (onEnterFrame, 60 a second) the script runs a loop of arithmetic, clears the
// stage, draws a few hundred translucent triangles that move from frame to frame, and then the
// patch: red (frame number mod 16) * 16, green 0x80, blue 0x40.
//
// usage: heavy_movie OUT.swf
#include <cstdio>
#include <string_view>

#include "support/swf_writer.hpp"
#include "support/test_files.hpp"

namespace {

using vorlenta::test::Actions;
using vorlenta::test::Compression;
using vorlenta::test::SwfWriter;

constexpr int StageWidthPx = 640;
constexpr int StageHeightPx = 480;
constexpr int FramesPerSecond = 60;
constexpr int ArithmeticRounds = 4000;
constexpr int Triangles = 300;
constexpr int TriangleSizePx = 48;
constexpr int PatchSizePx = 64;

void PushVariable(Actions& actions, std::string_view name) {
    actions.PushString(name).GetVariable();
}

void SetTo(Actions& actions, std::string_view name, int value) {
    actions.PushString(name).PushInteger(value).SetVariable();
}

void Increment(Actions& actions, std::string_view name) {
    actions.PushString(name);
    PushVariable(actions, name);
    actions.PushInteger(1).Add().SetVariable();
}

Actions IsBelow(std::string_view name, int limit) {
    Actions condition;
    PushVariable(condition, name);
    condition.PushInteger(limit).Less();
    return condition;
}

// _root.method(...) once its arguments are on the stack, last first.
void CallOnRoot(Actions& actions, std::string_view method, int argumentCount) {
    actions.PushInteger(argumentCount);
    PushVariable(actions, "_root");
    actions.PushString(method).CallMethodAndDropResult();
}

// _root.method(x + dx, y + dy) for the variables x and y.
void DrawTo(Actions& actions, std::string_view method, std::string_view x, int dx,
            std::string_view y, int dy) {
    PushVariable(actions, y);
    actions.PushInteger(dy).Add();
    PushVariable(actions, x);
    actions.PushInteger(dx).Add();
    CallOnRoot(actions, method, 2);
}

// name = (counter * factor + n * speed) % modulus
void Spread(Actions& actions, std::string_view name, std::string_view counter, int factor,
            int speed, int modulus) {
    actions.PushString(name);
    PushVariable(actions, counter);
    actions.PushInteger(factor).Multiply();
    PushVariable(actions, "n");
    actions.PushInteger(speed).Multiply().Add().PushInteger(modulus).Modulo().SetVariable();
}

Actions Arithmetic() {
    Actions body;
    body.PushString("s");
    PushVariable(body, "s");
    PushVariable(body, "i");
    body.PushInteger(7).Multiply().Add().PushInteger(1000003).Modulo().SetVariable();
    Increment(body, "i");
    Actions loop;
    SetTo(loop, "i", 0);
    SetTo(loop, "s", 0);
    return loop.While(IsBelow("i", ArithmeticRounds), body);
}

Actions Triangle() {
    Actions body;
    Spread(body, "x", "j", 37, 3, StageWidthPx - TriangleSizePx);
    Spread(body, "y", "j", 91, 2, StageHeightPx - TriangleSizePx);
    body.PushInteger(60);
    PushVariable(body, "j");
    body.PushInteger(40503).Multiply().PushInteger(0xFFFFFF).Modulo();
    CallOnRoot(body, "beginFill", 2);
    DrawTo(body, "moveTo", "x", 0, "y", 0);
    DrawTo(body, "lineTo", "x", TriangleSizePx, "y", 0);
    DrawTo(body, "lineTo", "x", 0, "y", TriangleSizePx);
    CallOnRoot(body, "endFill", 0);
    Increment(body, "j");
    return body;
}

// Drawn from a variable o = 0, so that its corners are written as the triangles' are.
Actions Patch() {
    Actions patch;
    SetTo(patch, "o", 0);
    patch.PushInteger(100);
    PushVariable(patch, "n");
    patch.PushInteger(16).Modulo().PushInteger(16 << 16).Multiply().PushInteger(0x8040).Add();
    CallOnRoot(patch, "beginFill", 2);
    DrawTo(patch, "moveTo", "o", 0, "o", 0);
    DrawTo(patch, "lineTo", "o", PatchSizePx, "o", 0);
    DrawTo(patch, "lineTo", "o", PatchSizePx, "o", PatchSizePx);
    DrawTo(patch, "lineTo", "o", 0, "o", PatchSizePx);
    CallOnRoot(patch, "endFill", 0);
    return patch;
}

Actions EveryFrame() {
    Actions frame;
    Increment(frame, "n");
    frame.Then(Arithmetic());
    CallOnRoot(frame, "clear", 0);
    SetTo(frame, "j", 0);
    frame.While(IsBelow("j", Triangles), Triangle());
    return frame.Then(Patch());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.swf\n", argv[0]);
        return 2;
    }
    Actions start;
    SetTo(start, "n", 0);
    PushVariable(start, "_root");
    start.PushString("onEnterFrame").PushFunction(EveryFrame()).SetMember();

    SwfWriter::Header header;
    header.frame = {0, StageWidthPx * 20, 0, StageHeightPx * 20};
    header.frameRate = FramesPerSecond << 8;
    vorlenta::test::WriteBytes(argv[1], SwfWriter(header)
                                            .SetBackgroundColor({0xFF, 0xFF, 0xFF})
                                            .DoAction(start)
                                            .ShowFrame()
                                            .End()
                                            .Finish(Compression::Zlib));
    return 0;
}
