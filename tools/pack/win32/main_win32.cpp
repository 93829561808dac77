// vorlenta-pack.exe: the command line of vorlenta-pack, and a drop target. Started from a console
// it behaves as on Linux; started with files and no console of its own (files dropped on it in
// Explorer), it packs each beside itself and says what it made in one message box.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dropped_files.hpp"
#include "movie/wide_text_win32.hpp"
#include "pack_command_line.hpp"

namespace {

// Whether a console is shared with another program, as a console that the program was started
// from is: one that Windows opened for this program alone, or none, means it was started from the
// shell.
bool StartedFromAConsole() {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) > 1;
}

bool NamesACommand(std::string_view first) {
    return first.starts_with("-") || first == "build" || first == "info" || first == "extract" ||
           first == "licenses";
}

int ShowDropOutcome(const std::vector<std::string>& files) {
    // The console Windows opened for a program started from Explorer has nothing to show.
    FreeConsole();
    const vorlenta::pack::DropOutcome outcome = vorlenta::pack::PackDroppedFiles(files);
    MessageBoxW(nullptr, vorlenta::WideFromUtf8(outcome.message).c_str(), L"vorlenta-pack",
                MB_OK | (outcome.failed ? MB_ICONERROR : MB_ICONINFORMATION));
    return static_cast<int>(outcome.failed ? vorlenta::pack::ExitStatus::Failure
                                           : vorlenta::pack::ExitStatus::Success);
}

// Opened with no files, as a double-click opens it: the console would close before it is read.
int ShowHowToUse() {
    FreeConsole();
    MessageBoxW(nullptr,
                L"Drop an SWF movie, a Flash projector or a player file on vorlenta-pack.exe: it "
                L"makes the Windows player file of it beside it.\n\nFrom a console, "
                L"\"vorlenta-pack --help\" shows every command.",
                L"vorlenta-pack", MB_OK | MB_ICONINFORMATION);
    return static_cast<int>(vorlenta::pack::ExitStatus::Failure);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(vorlenta::Utf8FromWide(argv[i]));
    if (!StartedFromAConsole()) {
        if (args.empty()) return ShowHowToUse();
        if (!NamesACommand(args[0])) return ShowDropOutcome(args);
    }
    // The output is the same bytes as on Linux: lines end in a bare line feed.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return vorlenta::pack::RunPackCommandLine(args);
}
