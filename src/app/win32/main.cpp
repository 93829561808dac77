// vorlenta-player.exe: the Windows player stub. Its own file carries the movie it plays.
#include <ole2.h>
#include <windows.h>

#include <memory>
#include <utility>

#include "app/event_dispatch.hpp"
#include "app/main_form.hpp"
#include "app/player_stub_marker.hpp"
#include "app/win32/message_loop.hpp"
#include "app/win32/wide_text.hpp"
#include "app/win32/win32_main_window.hpp"
#include "app/win32/win32_platform.hpp"
#include "flash/activex/activex_control.hpp"
#include "flash/unavailable_control.hpp"

namespace {

using namespace vorlenta;

int RunPlayer(HINSTANCE instance, int showCommand) {
    const Win32Platform platform;
    // No title is set, so message boxes carry the program's name, as the application object's do.
    Win32MainWindow window(instance, platform.ProgramPath().stem().wstring());

    std::unique_ptr<ActiveXControl> activeX;
    std::unique_ptr<PlaybackControl> unavailable;
    try {
        activeX = std::make_unique<ActiveXControl>(window.Handle(), window.ContentArea());
    } catch (const std::exception& error) {
        unavailable = std::make_unique<UnavailableControl>(error.what());
    }
    PlaybackControl& ShockwaveFlash1 =
        activeX ? static_cast<PlaybackControl&>(*activeX) : *unavailable;

    TMainForm form(window, ShockwaveFlash1, platform);
    FormEvents events = form.Events();
    if (activeX) activeX->OnMovieCommand(events.movieCommand);
    // The control goes while the window it lives in still exists.
    events.destroyed = [formDestroyed = std::move(events.destroyed), &activeX] {
        formDestroyed();
        if (activeX) activeX->Close();
    };
    window.SetEvents(Win32WindowEvents{
        .form = std::move(events),
        .contentPlaced =
            [&](const RECT& area) {
                if (activeX) DispatchEvent(window, [&] { activeX->SetBounds(area); });
            },
    });

    if (!form.Start()) {
        // Start-up has cleaned up after itself: nothing is left for the window's handlers.
        window.SetEvents({});
        // The control goes while the window it lives in still exists.
        if (activeX) activeX->Close();
        window.Destroy();
        return window.ExitStatus();
    }
    window.ShowCentred(showCommand);
    const int status = RunMessageLoop(window);
    window.Destroy();
    return status;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    KeepPlayerStubMarker();
    if (FAILED(OleInitialize(nullptr))) {
        MessageBoxW(nullptr, L"The program cannot start COM, which it needs to play the movie.",
                    L"Vorlenta", MB_OK | MB_ICONERROR);
        return 1;
    }
    int status = 1;
    try {
        status = RunPlayer(instance, showCommand);
    } catch (const std::exception& error) {
        MessageBoxW(nullptr, WideFromUtf8(error.what()).c_str(), L"Vorlenta", MB_OK | MB_ICONERROR);
    }
    OleUninitialize();
    return status;
}
