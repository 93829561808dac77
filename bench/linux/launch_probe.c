/* Starts a program and measures, from the moment before it is started, when its window titled
 * CAPTION is mapped and when the pixel at X,Y of that window first shows RRGGBB; then keeps it
 * running for HOLD_MS and ends it with SIGTERM. The program leads a session of its own, so that
 * whoever reads the figures can find all of its processes by that session.
 *
 * usage: launch_probe CAPTION X Y RRGGBB|- HOLD_MS -- COMMAND [ARGS...]
 * prints: pid N / clock_ms C (the monotonic clock at the start) / mapped_ms M / frame_ms F (one per
 * line, as they become known) */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "x11_probe.h"

static const double DeadlineMs = 120000;

int main(int argc, char** argv) {
    if (argc < 8 || strcmp(argv[6], "--") != 0) {
        fprintf(stderr, "usage: %s CAPTION X Y RRGGBB|- HOLD_MS -- COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    const char* caption = argv[1];
    const int x = atoi(argv[2]);
    const int y = atoi(argv[3]);
    const int wantColour = strcmp(argv[4], "-") != 0;
    const unsigned long colour = wantColour ? strtoul(argv[4], NULL, 16) : 0;
    const int holdMs = atoi(argv[5]);

    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "launch_probe: no display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreXErrors);

    const double start = NowMs();
    const pid_t child = StartSession(argv + 7, 0);
    printf("pid %d\nclock_ms %.1f\n", child, start);
    fflush(stdout);

    const Window window = WaitForWindow(display, child, caption, start + DeadlineMs);
    if (window == 0) {
        fprintf(stderr, "launch_probe: no window titled %s\n", caption);
        EndSession(child);
        return 1;
    }
    printf("mapped_ms %.1f\n", NowMs() - start);
    fflush(stdout);

    while (wantColour) {
        if (NowMs() - start > DeadlineMs) {
            fprintf(stderr, "launch_probe: the colour %06lx never showed\n", colour);
            break;
        }
        if (PixelAt(display, window, x, y) == (long)colour) {
            printf("frame_ms %.1f\n", NowMs() - start);
            fflush(stdout);
            break;
        }
        usleep(2000);
    }

    usleep((useconds_t)holdMs * 1000);
    EndSession(child);
    XCloseDisplay(display);
    return 0;
}
