/* What the benchmarks' probes share: the clock they count in, finding the window of the program
 * they started, reading one of its pixels, and ending the program's session. */
#ifndef VORLENTA_BENCH_X11_PROBE_H
#define VORLENTA_BENCH_X11_PROBE_H

#include <X11/Xlib.h>
#include <sys/types.h>

/* The monotonic clock, in milliseconds. */
double NowMs(void);

/* The first viewable window below PARENT whose _NET_WM_NAME is CAPTION, or 0. */
Window FindViewableWindow(Display* display, Window parent, const char* caption);

/* An X error handler for windows that may go away while they are read. */
int IgnoreXErrors(Display* display, XErrorEvent* error);

/* The pixel at X,Y of WINDOW as 0xRRGGBB, or -1 when it cannot be read. */
long PixelAt(Display* display, Window window, int x, int y);

/* Starts ARGV[0] with ARGV as the leader of a session of its own, so that all of its processes can
 * be found and ended by that session; with QUIET, its stderr goes to /dev/null. */
pid_t StartSession(char** argv, int quiet);

/* Waits for CHILD's viewable window titled CAPTION until DEADLINE_MS of the monotonic clock; 0
 * when the program ends or the deadline passes first. */
Window WaitForWindow(Display* display, pid_t child, const char* caption, double deadlineMs);

/* Ends the session that LEADER leads: SIGTERM, then SIGKILL after 5 s; returns once none of
 * its processes is left (10 s at most). */
void EndSession(pid_t leader);

#endif
