// vorlenta-player.exe: the Windows player stub. Its own file carries the movie it plays.
#include <ole2.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/event_dispatch.hpp"
#include "app/main_form.hpp"
#include "app/player_stub_marker.hpp"
#include "app/stable_movie_control.hpp"
#include "app/win32/message_loop.hpp"
#include "app/win32/win32_main_window.hpp"
#include "app/win32/win32_platform.hpp"
#include "flash/activex/activex_control.hpp"
#include "flash/ruffle/page_saves.hpp"
#include "flash/ruffle/webview2/webview2_host.hpp"
#include "flash/ruffle/webview2/webview2_runtime.hpp"
#include "flash/unavailable_control.hpp"
#include "movie/embedded_movie.hpp"
#include "movie/saves_store.hpp"
#include "movie/wide_text_win32.hpp"

namespace {

using namespace vorlenta;

// The page's shortcuts as the message hook would have seen them, had they passed the loop.
QueuedMessage AsQueued(PageShortcut shortcut) {
    switch (shortcut) {
        case PageShortcut::EscapeDown:
            return {MessageKind::KeyDown, VirtualKeyEscape};
        case PageShortcut::EscapeUp:
            return {MessageKind::KeyUp, VirtualKeyEscape};
        case PageShortcut::LeftDoubleClick:
            break;
    }
    return {MessageKind::LeftButtonDoubleClick, 0};
}

// The movie's saves for the Ruffle page, in %APPDATA%\Vorlenta. A damaged file has been set aside
// under a name of its own; without a store at all the movie plays, and its flush() fails (a
// windowed program has no stderr to say so on).
std::optional<SavesStore> OpenSaves(const Win32Platform& platform) {
    try {
        return SavesStore(
            JoinPath(platform.SavesFolder(), SavesFileName(MovieBaseName(platform.ProgramPath()))));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

int RunPlayer(HINSTANCE instance, int showCommand) {
    const Win32Platform platform;
    // No title is set, so message boxes carry the program's name, as the application object's do.
    Win32MainWindow window(instance, FileStem(platform.ProgramPath()));

    // ShockwaveFlash1: the Flash control where it is installed; else the Ruffle page in WebView2;
    // else a control that says what to install once it is given the movie.
    TMainForm* form = nullptr;
    std::unique_ptr<ActiveXControl> activeX;
    // The Flash control keys the movie's saves by its path: the path the player has always given
    // it, temporary folder + Nabrix_ + name + .swf, so that saves made with earlier players are
    // found too.
    std::unique_ptr<StableMovieControl> stableFlash;
    std::optional<SavesStore> saves;
    std::optional<PageSaves> pageSaves;
    std::optional<WebView2Runtime> runtime;
    std::unique_ptr<RuffleControl> ruffle;
    std::unique_ptr<WebView2Host> webView;
    std::unique_ptr<PlaybackControl> unavailable;
    try {
        activeX = std::make_unique<ActiveXControl>(window.Handle(), window.ContentArea());
    } catch (const ControlNotInstalledError&) {
        runtime = WebView2Runtime::Find();
        if (!runtime) unavailable = std::make_unique<UnavailableControl>(NoPlaybackEngineMessage);
    } catch (const std::exception& error) {
        unavailable = std::make_unique<UnavailableControl>(error.what());
    }
    if (activeX) {
        stableFlash = std::make_unique<StableMovieControl>(
            *activeX, JoinPath(platform.TemporaryFolder(),
                               TemporaryMovieName(MovieBaseName(platform.ProgramPath()))));
    }
    if (runtime) {
        try {
            // Ruffle's own pick: WebGPU where the engine has it. A windowed program has no stderr
            // to tell of a renderer name it does not know.
            ruffle = std::make_unique<RuffleControl>(std::nullopt);
            // The page's keys and clicks reach the engine's own process, never this loop.
            ruffle->OnShortcut(
                [&window](PageShortcut shortcut) { window.MessageQueued(AsQueued(shortcut)); });
            saves = OpenSaves(platform);
            if (saves) {
                pageSaves.emplace(*saves);
                ruffle->KeepSavesIn(*pageSaves);
            }
            webView =
                std::make_unique<WebView2Host>(*runtime, window.Handle(), window.ContentArea(),
                                               *ruffle, [&form](const std::string& message) {
                                                   if (form != nullptr) form->EngineFailed(message);
                                               });
        } catch (const std::exception& error) {
            unavailable = std::make_unique<UnavailableControl>(error.what());
        }
    }
    PlaybackControl& ShockwaveFlash1 = activeX   ? static_cast<PlaybackControl&>(*stableFlash)
                                       : webView ? static_cast<PlaybackControl&>(*ruffle)
                                                 : *unavailable;

    TMainForm mainForm(window, ShockwaveFlash1, platform);
    form = &mainForm;
    FormEvents events = mainForm.Events();
    if (activeX) activeX->OnMovieCommand(events.movieCommand);
    if (webView) ruffle->OnMovieCommand(events.movieCommand);
    if (webView) ruffle->OnLinkRequested(events.linkRequested);
    events.destroyed = [formDestroyed = std::move(events.destroyed), &activeX, &webView] {
        // The engine and its processes go before the folder they keep their data in.
        if (webView) webView->Close();
        formDestroyed();
        // The control goes while the window it lives in still exists.
        if (activeX) activeX->Close();
    };
    window.SetEvents(Win32WindowEvents{
        .form = std::move(events),
        .contentPlaced =
            [&](const RECT& area) {
                if (activeX) DispatchEvent(window, [&] { activeX->SetBounds(area); });
                if (webView) webView->SetBounds(area);
            },
    });

    if (!mainForm.Start()) {
        // Start-up has cleaned up after itself: nothing is left for the window's handlers.
        window.SetEvents({});
        // The control goes while the window it lives in still exists.
        if (activeX) activeX->Close();
        if (webView) webView->Close();
        window.Destroy();
        return window.ExitStatus();
    }
    window.ShowCentred(showCommand);
    // The web engine starts once the window shows and the movie is out, in the movie's folder.
    if (webView) webView->Start(JoinPath(ParentPath(mainForm.MoviePath()), L"WebView2"));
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
