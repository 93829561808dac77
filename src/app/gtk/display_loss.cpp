#include "app/gtk/display_loss.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

namespace vorlenta {
namespace {

std::function<void()> displayLossCleanUp;
int displayLossStatus = 1;

int OnIoError(Display*) {
    // The connection is gone: nothing of GTK may run any more, only our own file work.
    std::fputs("vorlenta-player: the connection to the display was lost\n", stderr);
    if (displayLossCleanUp) displayLossCleanUp();
    _exit(displayLossStatus);
}

}  // namespace

void RunOnDisplayLoss(std::function<void()> cleanUp, int exitStatus) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
    displayLossCleanUp = std::move(cleanUp);
    displayLossStatus = exitStatus;
    // GDK installs its own handler when it opens the display; this one replaces it.
    XSetIOErrorHandler(&OnIoError);
}

}  // namespace vorlenta
