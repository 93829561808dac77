/* Starts a program and measures, from the moment before it is started, when its window titled
 * CAPTION is mapped and when the pixel at X,Y of that window first shows RRGGBB; then keeps it
 * running for HOLD_MS and ends it with SIGTERM. The program leads a session of its own, so that
 * whoever reads the figures can find all of its processes by that session.
 *
 * usage: launch_probe CAPTION X Y RRGGBB|- HOLD_MS -- COMMAND [ARGS...]
 * prints: pid N / clock_ms C (the monotonic clock at the start) / mapped_ms M / frame_ms F (one per
 * line, as they become known) */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static const double DeadlineMs = 120000;

static double NowMs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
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
    XSetErrorHandler(Ignore);

    const double start = NowMs();
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        execvp(argv[7], argv + 7);
        _exit(127);
    }
    printf("pid %d\nclock_ms %.1f\n", child, start);
    fflush(stdout);

    int status = 0;
    Window window = 0;
    while (window == 0) {
        if (NowMs() - start > DeadlineMs || waitpid(child, &status, WNOHANG) == child) {
            fprintf(stderr, "launch_probe: no window titled %s\n", caption);
            return 1;
        }
        window = FindViewable(display, DefaultRootWindow(display), caption);
    }
    printf("mapped_ms %.1f\n", NowMs() - start);
    fflush(stdout);

    while (wantColour) {
        if (NowMs() - start > DeadlineMs) {
            fprintf(stderr, "launch_probe: the colour %06lx never showed\n", colour);
            break;
        }
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image != NULL) {
            const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
            XDestroyImage(image);
            if (pixel == colour) {
                printf("frame_ms %.1f\n", NowMs() - start);
                fflush(stdout);
                break;
            }
        }
        usleep(2000);
    }

    usleep((useconds_t)holdMs * 1000);
    kill(-child, SIGTERM);
    for (int i = 0; i < 500 && waitpid(child, &status, WNOHANG) != child; ++i) {
        usleep(10000);
    }
    kill(-child, SIGKILL);
    waitpid(child, &status, 0);
    XCloseDisplay(display);
    return 0;
}
