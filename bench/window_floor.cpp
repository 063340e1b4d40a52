// The least a program that shows a new picture every retrace can cost: a plain window that wakes
// at each retrace, reads its events and sends one changed pixel. bench/window_cpu.sh measures it
// beside the game, in the same run and on the same X server, so the game's figures can be read
// against what this machine charges for waking and presenting at all. With --idle it only wakes:
// the cost of the timer alone.
//
// It links nothing of the game or its library on purpose: whatever it costs is the machine's
// and the X server's, not ours.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// The game's retrace period, copied from platform/machine/platform.h (kTicksPerSecond,
// kTicksPerRetrace) rather than included, so this program stays free of the platform layer:
// mode 13h refreshes at 70.086 Hz, kept as 1000 ticks of 1/70086 s.
constexpr int64_t kTicksPerSecond = 70086;
constexpr int64_t kTicksPerRetrace = 1000;
constexpr int64_t kNanosecondsPerSecond = 1000000000;

// The game's window at its default size on a 1280 x 1024 screen.
constexpr unsigned kWindowWidth = 960, kWindowHeight = 720;

volatile sig_atomic_t stopRequested = 0;
void RequestStop(int) { stopRequested = 1; }

int64_t Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * kNanosecondsPerSecond + now.tv_nsec;
}

// The time of retrace `n` after `start`, split into whole seconds and the rest so that the
// product stays within 64 bits however long the program runs.
int64_t RetraceTime(int64_t start, int64_t n) {
  const int64_t ticks = n * kTicksPerRetrace;
  return start + ticks / kTicksPerSecond * kNanosecondsPerSecond +
         ticks % kTicksPerSecond * kNanosecondsPerSecond / kTicksPerSecond;
}

void PrintUsage(FILE* to) {
  std::fprintf(to,
               "usage: window_floor [--idle] [--seconds N]   a %ux%u window on $DISPLAY that sends one new "
               "pixel every retrace (--idle: only wakes) until killed or for N seconds\n",
               kWindowWidth, kWindowHeight);
}

}  // namespace

int main(int argc, char** argv) {
  bool idle = false;
  double seconds = 0;  // 0: until killed
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help")) {
      PrintUsage(stdout);
      return 0;
    } else if (!std::strcmp(argv[i], "--idle")) {
      idle = true;
    } else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
      char* end = nullptr;
      seconds = std::strtod(argv[++i], &end);
      if (*end || !(seconds > 0)) {
        std::fprintf(stderr, "window_floor: --seconds wants a number above 0, not \"%s\"\n", argv[i]);
        return 2;
      }
    } else {
      PrintUsage(stderr);
      return 2;
    }
  }

  // No SA_RESTART: the signal has to cut the sleep short, so that SIGTERM ends the program at
  // once with status 0 rather than at the next retrace or never.
  struct sigaction stop = {};
  stop.sa_handler = RequestStop;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "window_floor: cannot open the display \"%s\"\n", XDisplayName(nullptr));
    return 1;
  }
  const int screen = DefaultScreen(display);
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWindowWidth, kWindowHeight, 0,
                          BlackPixel(display, screen), BlackPixel(display, screen));
  XStoreName(display, window, idle ? "window floor idle" : "window floor");
  // The events a game's window takes, so the server has the same kind of client to tell.
  XSelectInput(display, window, ExposureMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask);
  XMapWindow(display, window);
  const GC gc = DefaultGC(display, screen);

  // One pixel in a picture of its own; malloc'd because XDestroyImage frees it.
  const int depth = DefaultDepth(display, screen);
  XImage* pixel = XCreateImage(display, DefaultVisual(display, screen), depth, ZPixmap, 0,
                               static_cast<char*>(std::calloc(1, 4)), 1, 1, 32, 0);
  if (!pixel) {
    std::fprintf(stderr, "window_floor: cannot make a 1x1 picture of depth %d\n", depth);
    XCloseDisplay(display);
    return 1;
  }
  XFlush(display);

  const int64_t start = Now();
  const int64_t end = seconds > 0 ? start + static_cast<int64_t>(seconds * kNanosecondsPerSecond) : 0;
  unsigned long colour = 0;
  for (int64_t retrace = 1; !stopRequested; ++retrace) {
    int64_t wake = RetraceTime(start, retrace);
    // That retrace already passed (the machine was busy): the missed ones are gone, as they are
    // for the game; catching up would send a burst of pictures no one sees.
    const int64_t now = Now();
    if (wake < now) {
      retrace = (now - start) * kTicksPerSecond / (kTicksPerRetrace * kNanosecondsPerSecond) + 1;
      wake = RetraceTime(start, retrace);
    }
    if (end && wake > end) break;
    const timespec at{static_cast<time_t>(wake / kNanosecondsPerSecond),
                      static_cast<long>(wake % kNanosecondsPerSecond)};
    if (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) continue;
    if (idle) continue;

    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
    }
    // A new colour each retrace, so the server has a real change to draw every time.
    colour = (colour + 0x010305) & 0xFFFFFF;
    XPutPixel(pixel, 0, 0, colour);
    XPutImage(display, window, gc, pixel, 0, 0, static_cast<int>(kWindowWidth / 2),
              static_cast<int>(kWindowHeight / 2), 1, 1);
    XFlush(display);
  }

  XDestroyImage(pixel);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return 0;
}
