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
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static const double DeadlineMs = 60000;
static const double PlayAfterStopMs = 1200;

static double NowMs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

static void SleepMs(double ms) {
    if (ms > 0) {
        usleep((useconds_t)(ms * 1000));
    }
}

static int HasCaption(Display* display, Window window, const char* caption) {
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* name = NULL;
    int same = 0;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &name) == Success &&
        name != NULL) {
        same = strcmp((const char*)name, caption) == 0;
        XFree(name);
    }
    return same;
}

static Window FindViewable(Display* display, Window parent, const char* caption) {
    Window root, parentOfParent, *children = NULL;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, parent, &root, &parentOfParent, &children, &count)) {
        return 0;
    }
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        if (HasCaption(display, children[i], caption) &&
            XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable) {
            found = children[i];
        } else {
            found = FindViewable(display, children[i], caption);
        }
    }
    if (children != NULL) {
        XFree(children);
    }
    return found;
}

static int Ignore(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

static long PixelAt(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == NULL) {
        return -1;
    }
    const long pixel = (long)(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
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

static void End(pid_t child) {
    int status;
    kill(-child, SIGTERM);
    for (int i = 0; i < 500 && waitpid(child, &status, WNOHANG) != child; ++i) {
        usleep(10000);
    }
    kill(-child, SIGKILL);
    waitpid(child, &status, 0);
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
    XSetErrorHandler(Ignore);

    const double start = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        const int nothing = open("/dev/null", O_WRONLY);
        dup2(nothing, STDERR_FILENO);
        execvp(argv[13], argv + 13);
        _exit(127);
    }
    printf("pid %d\n", child);
    fflush(stdout);

    int status = 0;
    Window window = 0;
    while (window == 0) {
        if (NowMs() - start > DeadlineMs || waitpid(child, &status, WNOHANG) == child) {
            fprintf(stderr, "soak_probe: no window titled %s\n", caption);
            return 1;
        }
        window = FindViewable(display, DefaultRootWindow(display), caption);
    }
    if (!WaitForColour(display, window, x, y, colour, 1)) {
        fprintf(stderr, "soak_probe: the colour %06lx never showed\n", colour);
        End(child);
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
            End(child);
            return 1;
        }
        SleepMs(stopped + PlayAfterStopMs - NowMs());
        const double played = NowMs();
        Click(display, window, playX, playY);
        if (!WaitForColour(display, window, x, y, colour, 1)) {
            fprintf(stderr, "soak_probe: cycle %d: the movie did not start again\n", cycle);
            End(child);
            return 1;
        }
        printf("restart_ms %d %.1f\n", cycle, NowMs() - played);
        fflush(stdout);
        SleepMs(holdMs);
        if (cycle % every == 0) {
            Report(cycle);
        }
    }
    End(child);
    XCloseDisplay(display);
    return 0;
}
