/* Runs a program and prints, on standard error, the wall-clock time of its
 * start ("exec <ms since 1970>") and the milliseconds until its first
 * top-level window is mapped on the display ("mapped <ms>"). Without --wait
 * the program is then ended; with it, mapwait waits for the program's end.
 * Usage: mapwait [--wait] program [arguments...] */
#include <X11/Xlib.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(clockid_t clock) {
  struct timespec t;
  clock_gettime(clock, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
  int wait_end = argc > 1 && strcmp(argv[1], "--wait") == 0;
  char** command = argv + 1 + wait_end;
  if (!*command) return 2;
  Display* display = XOpenDisplay(NULL);
  if (!display) return 2;
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  double start = now_ms(CLOCK_MONOTONIC);
  fprintf(stderr, "exec %.1f\n", now_ms(CLOCK_REALTIME));
  pid_t child = fork();
  if (child == 0) {
    execvp(command[0], command);
    _exit(127);
  }
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && !event.xmap.override_redirect && event.xmap.event == root) break;
  }
  fprintf(stderr, "mapped %.1f\n", now_ms(CLOCK_MONOTONIC) - start);
  if (!wait_end) kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  XCloseDisplay(display);
  return 0;
}
