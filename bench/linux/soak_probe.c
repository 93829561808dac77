/* Starts a program, waits until its window titled CAPTION shows RRGGBB at X,Y (the movie's first
 * frame), then stops and plays it CYCLES times by clicking its Stop and Play buttons: Stop, Play
 * 1.2 s after Stop, and the movie held on screen for HOLD_MS after its first frame is back. The
 * program leads a session of its own, so that whoever reads its memory finds all of its processes
 * by that session. After the first start and after every EVERY-th cycle it says so and waits for a
 * line on stdin, so that the memory is read while nothing is clicked. Ends the program with
 * SIGTERM. Coordinates are those of the window's client area. The program's stderr is dropped:
 * its engine warns of the missing session bus on every restart.
 *
 * usage: soak_probe CAPTION X Y RRGGBB STOP_X STOP_Y PLAY_X PLAY_Y CYCLES EVERY HOLD_MS --
 *                   COMMAND [ARGS...]
 * prints: pid N / frame_ms F / restart_ms CYCLE MS / cycle CYCLE (one per line, as they happen) */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "x11_probe.h"

static const double DeadlineMs = 60000;
static const double PlayAfterStopMs = 1200;

static void SleepMs(double ms) {
    if (ms > 0) {
        usleep((useconds_t)(ms * 1000));
    }
}

/* Waits until the pixel is (or, with shown false, is no longer) the colour; 0 when it never was. */
static int WaitForColour(Display* display, Window window, int x, int y, long colour, int shown) {
    const double start = NowMs();
    while (NowMs() - start < DeadlineMs) {
        if ((PixelAt(display, window, x, y) == colour) == shown) {
            return 1;
        }
        usleep(2000);
    }
    return 0;
}

static void Click(Display* display, Window window, int x, int y) {
    int rootX, rootY;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY,
                          &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

/* The reader of the figures answers with one line once it has read what it wanted. */
static void Report(int cycle) {
    printf("cycle %d\n", cycle);
    fflush(stdout);
    char line[64];
    if (fgets(line, sizeof line, stdin) == NULL) {
        exit(1);
    }
}

int main(int argc, char** argv) {
    if (argc < 14 || strcmp(argv[12], "--") != 0) {
        fprintf(stderr,
                "usage: %s CAPTION X Y RRGGBB STOP_X STOP_Y PLAY_X PLAY_Y CYCLES EVERY HOLD_MS -- "
                "COMMAND [ARGS...]\n",
                argv[0]);
        return 2;
    }
    const char* caption = argv[1];
    const int x = atoi(argv[2]);
    const int y = atoi(argv[3]);
    const long colour = strtol(argv[4], NULL, 16);
    const int stopX = atoi(argv[5]);
    const int stopY = atoi(argv[6]);
    const int playX = atoi(argv[7]);
    const int playY = atoi(argv[8]);
    const int cycles = atoi(argv[9]);
    const int every = atoi(argv[10]) > 0 ? atoi(argv[10]) : 1;
    const double holdMs = atof(argv[11]);

    Display* display = XOpenDisplay(NULL);
    int eventBase, errorBase, major, minor;
    if (display == NULL || !XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        fprintf(stderr, "soak_probe: no display with the XTEST extension\n");
        return 1;
    }
    XSetErrorHandler(IgnoreXErrors);

    const double start = NowMs();
    const pid_t child = StartSession(argv + 13, 1);
    printf("pid %d\n", child);
    fflush(stdout);

    const Window window = WaitForWindow(display, child, caption, start + DeadlineMs);
    if (window == 0) {
        fprintf(stderr, "soak_probe: no window titled %s\n", caption);
        EndSession(child);
        return 1;
    }
    if (!WaitForColour(display, window, x, y, colour, 1)) {
        fprintf(stderr, "soak_probe: the colour %06lx never showed\n", colour);
        EndSession(child);
        return 1;
    }
    printf("frame_ms %.1f\n", NowMs() - start);
    fflush(stdout);
    SleepMs(holdMs);
    Report(0);

    for (int cycle = 1; cycle <= cycles; ++cycle) {
        const double stopped = NowMs();
        Click(display, window, stopX, stopY);
        if (!WaitForColour(display, window, x, y, colour, 0)) {
            fprintf(stderr, "soak_probe: cycle %d: the movie did not stop\n", cycle);
            EndSession(child);
            return 1;
        }
        SleepMs(stopped + PlayAfterStopMs - NowMs());
        const double played = NowMs();
        Click(display, window, playX, playY);
        if (!WaitForColour(display, window, x, y, colour, 1)) {
            fprintf(stderr, "soak_probe: cycle %d: the movie did not start again\n", cycle);
            EndSession(child);
            return 1;
        }
        printf("restart_ms %d %.1f\n", cycle, NowMs() - played);
        fflush(stdout);
        SleepMs(holdMs);
        if (cycle % every == 0) {
            Report(cycle);
        }
    }
    EndSession(child);
    XCloseDisplay(display);
    return 0;
}
