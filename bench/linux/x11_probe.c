/*
 * Launches a program in a session of its own, finds its window by walking the X window tree, reads
 * single pixels of it and ends the program again. StartSession's setsid makes the child's pid the
 * number of its process group too, and that group is what EndSession signals. Callers install
 * IgnoreXErrors before they search or read, since a window can vanish between two requests and
 * Xlib's default handler would end the probe.
 */
#define _GNU_SOURCE
#include "x11_probe.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

double NowMs(void) {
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
    // The length counts units of 32 bits, so up to 4096 bytes of title are read; Xlib puts a zero
    // byte after them, which lets strcmp work on the result.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &name) == Success &&
        name != NULL) {
        same = strcmp((const char*)name, caption) == 0;
        XFree(name);
    }
    return same;
}

Window FindViewableWindow(Display* display, Window parent, const char* caption) {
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
            // Window managers often put a program's window inside a frame of their own, so the
            // search also goes down into a child that does not match or is not viewable yet.
            found = FindViewableWindow(display, children[i], caption);
        }
    }
    if (children != NULL) {
        XFree(children);
    }
    return found;
}

int IgnoreXErrors(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

long PixelAt(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == NULL) {
        return -1;
    }
    const long pixel = (long)(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
}

pid_t StartSession(char** argv, int quiet) {
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        if (quiet) {
            const int nothing = open("/dev/null", O_WRONLY);
            dup2(nothing, STDERR_FILENO);
        }
        execvp(argv[0], argv);
        // Reached only when execvp fails; _exit leaves alone the stdio buffers copied from the
        // parent, which exit would print a second time.
        _exit(127);
    }
    return child;
}

Window WaitForWindow(Display* display, pid_t child, const char* caption, double deadlineMs) {
    int status;
    Window window = 0;
    // waitpid gives 0 while the child runs; once it has ended, this call reaps it and the loop
    // stops.
    while (window == 0 && NowMs() < deadlineMs && waitpid(child, &status, WNOHANG) == 0) {
        window = FindViewableWindow(display, DefaultRootWindow(display), caption);
    }
    return window;
}

void EndSession(pid_t leader) {
    int status;
    kill(-leader, SIGTERM);
    for (int i = 0; i < 500 && waitpid(leader, &status, WNOHANG) != leader; ++i) {
        usleep(10000);
    }
    // Sent even when the leader ended in time, as others of its group may have outlived it; the
    // waitpid after it returns at once if the leader was already reaped.
    kill(-leader, SIGKILL);
    waitpid(leader, &status, 0);
    // A killed web process can take a while to hand its memory back; the next program timed
    // must not start while it does.
    for (int i = 0; i < 1000 && kill(-leader, 0) == 0; ++i) {
        usleep(10000);
    }
}
