/* Starts a program and counts the frames its movie shows: the heavy movie's corner patch
 * (heavy_movie.cpp) changes its red by 16 on every frame, so the pixel at X,Y of the window titled
 * CAPTION, read as fast as it can be, tells each frame shown and how many were skipped before it.
 * Counts for SECONDS from the first frame seen, then ends the program with SIGTERM.
 *
 * usage: frame_probe CAPTION X Y SECONDS -- COMMAND [ARGS...]
 * prints: shown_fps F / dropped_frames D (frames the movie skipped over the whole count) */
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
static const int PatchColours = 16;

/* The patch's frame number mod PatchColours, or -1 when the pixel is not the patch. */
static int PatchIndex(Display* display, Window window, int x, int y) {
    const long pixel = PixelAt(display, window, x, y);
    if (pixel < 0) {
        return -1;
    }
    const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    if (abs(green - 0x80) > 8 || abs(blue - 0x40) > 8) {
        return -1;
    }
    return ((red + 8) / 16) % PatchColours;
}

int main(int argc, char** argv) {
    if (argc < 7 || strcmp(argv[5], "--") != 0) {
        fprintf(stderr, "usage: %s CAPTION X Y SECONDS -- COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    const char* caption = argv[1];
    const int x = atoi(argv[2]);
    const int y = atoi(argv[3]);
    const double countMs = atof(argv[4]) * 1000;

    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "frame_probe: no display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreXErrors);

    const double start = NowMs();
    const pid_t child = StartSession(argv + 6, 0);

    int status = 0;
    int result = 1;
    const Window window = WaitForWindow(display, child, caption, start + DeadlineMs);
    int last = -1;
    while (window != 0 && last < 0 && NowMs() - start < DeadlineMs &&
           waitpid(child, &status, WNOHANG) == 0) {
        last = PatchIndex(display, window, x, y);
        usleep(1000);
    }
    if (last < 0) {
        fprintf(stderr, "frame_probe: the movie's frames never showed\n");
    } else {
        long shown = 0, dropped = 0;
        const double from = NowMs();
        while (NowMs() - from < countMs) {
            const int index = PatchIndex(display, window, x, y);
            if (index >= 0 && index != last) {
                ++shown;
                dropped += (index - last + PatchColours) % PatchColours - 1;
                last = index;
            }
            usleep(500);
        }
        const double seconds = (NowMs() - from) / 1000;
        printf("shown_fps %.1f\ndropped_frames %ld\n", shown / seconds, dropped);
        result = 0;
    }

    EndSession(child);
    XCloseDisplay(display);
    return result;
}
