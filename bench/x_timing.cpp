// Timings of a program on an X display, taken from the X server's own
// events rather than by polling:
//   x_timing map PROGRAM [ARG]...
//     starts the program and prints the microseconds from the fork to the
//     map event of its first top-level window; then ends the program
//   x_timing keys TITLE COUNT
//     finds the top-level window whose name starts with TITLE, gives it the
//     input focus, and COUNT times sends a real key press (XTest: through
//     the server's input path) and waits for the window's repaint to reach
//     the server (the last damage event of the burst that follows, with the
//     Damage extension); prints the median and the 90th percentile in
//     microseconds. The keys alternate between a letter and BackSpace, so
//     the heading changes every time and does not grow.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

// Waits up to timeoutMs for an X event; false on timeout.
bool NextEvent(Display* display, XEvent& event, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (XPending(display) == 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left));
  }
  XNextEvent(display, &event);
  return true;
}

int Map(Display* display, char** argv) {
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[0], argv);
    std::perror(argv[0]);
    _exit(127);
  }
  int status = 1;
  XEvent event;
  while (NextEvent(display, event, 20000)) {
    if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
      std::printf("%.0f\n", Micros(start, Clock::now()));
      status = 0;
      break;
    }
  }
  if (status != 0) std::fprintf(stderr, "x_timing: %s mapped no window within 20 s\n", argv[0]);
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  return status;
}

Window FindWindow(Display* display, Window window, const char* title) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name != nullptr) {
    const bool match = std::strncmp(name, title, std::strlen(title)) == 0;
    XFree(name);
    if (match) return window;
  }
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && found == 0; ++i) found = FindWindow(display, children[i], title);
    if (children != nullptr) XFree(children);
  }
  return found;
}

int Keys(Display* display, const char* title, int count) {
  int damageEvent = 0, damageError = 0, xtest = 0, major = 0, minor = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError) ||
      !XTestQueryExtension(display, &xtest, &xtest, &major, &minor)) {
    std::fprintf(stderr, "x_timing: the display lacks the Damage or XTest extension\n");
    return 1;
  }
  Window window = 0;
  for (int tries = 0; tries < 200 && window == 0; ++tries) {
    window = FindWindow(display, DefaultRootWindow(display), title);
    if (window == 0) usleep(50000);
  }
  if (window == 0) {
    std::fprintf(stderr, "x_timing: no window named '%s...'\n", title);
    return 1;
  }
  // The window may be found before it is shown; focus needs it viewable.
  for (int tries = 0; tries < 200; ++tries) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) break;
    usleep(20000);
  }
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  const Damage damage = XDamageCreate(display, window, XDamageReportRawRectangles);
  XSync(display, False);
  usleep(300000);  // the first paint and the focus change settle
  XEvent event;
  while (NextEvent(display, event, 50)) {
  }

  const KeyCode letter = XKeysymToKeycode(display, XK_a);
  const KeyCode backspace = XKeysymToKeycode(display, XK_BackSpace);
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    const KeyCode key = i % 2 == 0 ? letter : backspace;
    const auto start = Clock::now();
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XFlush(display);
    // The repaint may reach the server in several pieces: the last piece
    // before 30 ms of quiet counts.
    Clock::time_point last{};
    while (NextEvent(display, event, last == Clock::time_point{} ? 2000 : 30)) {
      if (event.type == damageEvent + XDamageNotify) last = Clock::now();
    }
    if (last == Clock::time_point{}) {
      std::fprintf(stderr, "x_timing: key %d brought no repaint within 2 s\n", i + 1);
      return 1;
    }
    times.push_back(Micros(start, last));
  }
  XDamageDestroy(display, damage);
  std::sort(times.begin(), times.end());
  std::printf("%.0f %.0f\n", times[times.size() / 2], times[times.size() * 9 / 10]);
  return 0;
}

}  // namespace

// An X error (a window that went away, say) is reported, not fatal.
int ReportError(Display*, XErrorEvent* error) {
  std::fprintf(stderr, "x_timing: X error %d\n", error->error_code);
  return 0;
}

int main(int argc, char** argv) {
  XSetErrorHandler(ReportError);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x_timing: cannot open the display\n");
    return 1;
  }
  int status = 64;
  if (argc >= 3 && std::strcmp(argv[1], "map") == 0) {
    status = Map(display, argv + 2);
  } else if (argc == 4 && std::strcmp(argv[1], "keys") == 0) {
    status = Keys(display, argv[2], std::max(1, std::atoi(argv[3])));
  } else {
    std::fputs("usage: x_timing map PROGRAM [ARG]... | x_timing keys TITLE COUNT\n", stderr);
  }
  XCloseDisplay(display);
  return status;
}
