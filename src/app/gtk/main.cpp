// The Linux player stub: the movie appended to this program plays in a GTK window through the
// Ruffle engine in a WebKitGTK view.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/gtk/carried_icon_image.hpp"
#include "app/gtk/display_loss.hpp"
#include "app/gtk/gtk_main_window.hpp"
#include "app/linux/linux_platform.hpp"
#include "app/main_form.hpp"
#include "app/player_stub_marker.hpp"
#include "flash/ruffle/page_saves.hpp"
#include "flash/ruffle/webkitgtk/ruffle_loader.hpp"
#include "movie/carried_icon.hpp"
#include "movie/embedded_movie.hpp"
#include "movie/file_error.hpp"
#include "movie/saves_store.hpp"

// The generated header of the embedded files declares plain C functions.
extern "C" {
#include "vorlenta_resources.h"
}

namespace {

// The status for failures of the toolkit, apart from the controller's own.
constexpr int ToolkitFailureStatus = 1;

gboolean CloseOnSignal(gpointer window) {
    static_cast<vorlenta::GtkMainWindow*>(window)->CloseNow();
    return G_SOURCE_CONTINUE;
}

// The engine cannot play: the message goes to the terminal and, once there is a window, to the
// controller, which tells the user and ends the program.
void EndOnEngineFailure(vorlenta::TMainForm& form, const std::string& message) {
    std::fprintf(stderr, "vorlenta-player: %s\n", message.c_str());
    form.EngineFailed(message);
}

// The movie's saves, kept by this process: the web content never sees their folder. Without them
// the movie plays all the same, and its flush() fails.
std::optional<vorlenta::SavesStore> OpenSaves(const vorlenta::LinuxPlatform& platform) {
    try {
        std::optional<vorlenta::SavesStore> saves(
            std::in_place,
            vorlenta::JoinPath(
                platform.SavesFolder(),
                vorlenta::SavesFileName(vorlenta::MovieBaseName(platform.ProgramPath()))));
        if (saves->SetAside()) {
            std::fprintf(stderr,
                         "vorlenta-player: the movie's saves were damaged; they were set aside as "
                         "%s, and the movie starts without them\n",
                         vorlenta::DisplayPath(*saves->SetAside()).c_str());
        }
        return saves;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vorlenta-player: %s; the movie's saves are not kept\n", error.what());
        return std::nullopt;
    }
}

// A player file made with an icon shows it; one that cannot be read leaves the player's own, and
// the movie plays all the same.
void ShowCarriedIcon(vorlenta::GtkMainWindow& window, const vorlenta::NativePath& program) {
    try {
        if (const auto icon = vorlenta::ReadCarriedIcon(program)) {
            window.ShowOwnIcon(vorlenta::CarriedIconImage(*icon).get());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vorlenta-player: the window shows the player's icon: %s\n",
                     error.what());
    }
}

int Run() {
    vorlenta::RuffleControl flash(vorlenta::ShippedRenderer);
    if (flash.RendererComplaint()) {
        std::fprintf(stderr, "vorlenta-player: %s\n", flash.RendererComplaint()->c_str());
    }
    const vorlenta::LinuxPlatform platform;
    // Before the engine, which goes first, and before the first movie, which finds them on the
    // page.
    std::optional<vorlenta::SavesStore> saves = OpenSaves(platform);
    std::optional<vorlenta::PageSaves> pageSaves;
    if (saves) {
        pageSaves.emplace(*saves);
        pageSaves->OnWriteFailed([](const std::string& message) {
            std::fprintf(stderr, "vorlenta-player: %s; the movie's last saves are not kept\n",
                         message.c_str());
        });
        flash.KeepSavesIn(*pageSaves);
    }
    // Started once the window is painted; it goes after the window that shows its view.
    std::unique_ptr<vorlenta::RuffleEngine> engine;
    vorlenta::GtkMainWindow window;
    vorlenta::TMainForm form(window, flash, platform);
    window.SetEvents(form.Events());
    flash.OnMovieCommand([&window](const std::string& command, const std::string& args) {
        window.MovieCommand(command, args);
    });
    flash.OnLinkRequested([&window](const std::string& address) { window.MovieLink(address); });

    // A Linux user ends a program with these and expects it to clean up as closing does.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        g_unix_signal_add(signal, &CloseOnSignal, &window);
    }
    vorlenta::RunOnDisplayLoss([&form] { form.FormDestroy(); }, ToolkitFailureStatus);

    if (!form.Start()) {
        return window.ExitStatus();
    }
    ShowCarriedIcon(window, platform.ProgramPath());
    // The window shows first, at once; the engine starts as soon as it has been painted and
    // takes up what start-up asked of the control.
    window.WhenFirstDrawn([&flash, &engine, &form, &window] {
        try {
            engine = vorlenta::LoadRuffleEngine(
                flash, [&form](const std::string& message) { EndOnEngineFailure(form, message); });
        } catch (const std::exception& error) {
            EndOnEngineFailure(form, error.what());
            return;
        }
        window.ShowMovieView(engine->Widget());
    });
    window.Show();
    window.RunLoop();
    return window.ExitStatus();
}

}  // namespace

int main(int argc, char** argv) {
    vorlenta::KeepPlayerStubMarker();
    // Whatever a player file is called, its windows belong to one program for the desktop:
    // WM_CLASS "vorlenta", "Vorlenta". GTK takes the name from the file's unless it is set first.
    g_set_prgname("vorlenta");
    gdk_set_program_class("Vorlenta");
    // For the engine's processes, which take our environment when they start: glibc would raise
    // its threshold for mapping a block of its own to the largest block freed, so the drawing
    // buffers of every movie played would come from the heap afterwards and, freed, stay there.
    // A fixed threshold hands them back to the system each time. A value the user set stays. Set
    // here, before GTK starts threads that may read the environment meanwhile.
    setenv("MALLOC_MMAP_THRESHOLD_", "131072", 0);
    if (!gtk_init_check(&argc, &argv)) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "vorlenta-player: cannot open the display %s: the player needs a "
                     "graphical session\n",
                     display != nullptr && *display != '\0' ? display : "(DISPLAY is not set)");
        return ToolkitFailureStatus;
    }
    vorlenta_resources_register_resource();
    try {
        return Run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vorlenta-player: %s\n", error.what());
        return ToolkitFailureStatus;
    }
}
