// The X server asked directly, through the connection SDL opened for the window.
#include "platform/sdl/sdl_x11.h"

#include <SDL2/SDL_syswm.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/command_line/options.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace platform::sdl {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
bool X11Of(SDL_Window* window, Display** display, Window* xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *xwindow = info.info.x11.window;
  return *display != nullptr;
}
#endif

// The display whose loss was noted, or "" while none was lost.
std::string& LostDisplay() {
  static std::string lost;
  return lost;
}
std::string& WatchedDisplay() {
  static std::string name;
  return name;
}

bool gEndAtOnce = false;
bool gWindowDestroyed = false;

// The line the program's envelope would say, said here, where the program cannot go on.
void EndNow() {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, X11Loss().c_str());
  std::fflush(nullptr);
  ::_exit(kExitStartFailure);
}

#if defined(SDL_VIDEO_DRIVER_X11)
void NoteLoss(Display* display) {
  if (!LostDisplay().empty()) return;
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  LostDisplay() = name != nullptr && *name != 0 ? name : WatchedDisplay();
  if (LostDisplay().empty()) LostDisplay() = "the X server";
}

// Called first: says nothing (the program says it in its own words) and returns.
int OnConnectionLost(Display* display) {
  NoteLoss(display);
  // Xlib calls this for every connection, SDL's second one too, whose own ending is exit().
  if (gEndAtOnce) EndNow();
  return 0;
}

// Called next, in the place of the default that calls exit(): returning leaves the connection
// marked dead, and every later call on it returns at once without asking the server.
void OnConnectionLostExit(Display* display, void*) { NoteLoss(display); }

// The window another program destroyed (xkill's -id, a tool's "windowclose"): every request on
// it fails from then on, and Xlib's own handling of the first failure would end the program
// there, mid-game. The loss is noted instead, and the failures of the requests still under way
// on the window are ignored while the program ends itself in order. Any other error is handled
// as before.
XErrorHandler gPreviousErrorHandler = nullptr;
Window gWatchedWindow = 0;

int OnError(Display* display, XErrorEvent* error) {
  const bool onWindow = error->resourceid == gWatchedWindow && gWatchedWindow != 0;
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
      (onWindow || gWindowDestroyed)) {
    gWindowDestroyed = true;
    if (gEndAtOnce) EndNow();
    return 0;
  }
  return gPreviousErrorHandler != nullptr ? gPreviousErrorHandler(display, error) : 0;
}
#endif

}  // namespace

void WatchX11Connection(SDL_Window* window) {
  LostDisplay().clear();
  gEndAtOnce = false;
  gWindowDestroyed = false;
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Of(window, &display, &xwindow)) return;
  const char* name = DisplayString(display);
  WatchedDisplay() = name != nullptr ? name : "";
  XSetIOErrorHandler(OnConnectionLost);
  XSetIOErrorExitHandler(display, OnConnectionLostExit, nullptr);
  gWatchedWindow = xwindow;
  XErrorHandler previous = XSetErrorHandler(OnError);
  if (previous != OnError) gPreviousErrorHandler = previous;
#else
  (void)window;
#endif
}

const std::string& X11ConnectionLost() { return LostDisplay(); }

bool X11WindowDestroyed() { return gWindowDestroyed; }

std::string X11Loss() {
  if (!LostDisplay().empty()) return "lost the display " + LostDisplay() + " (its X server went away)";
  if (gWindowDestroyed) return "lost its window (another program destroyed it)";
  return "";
}

void X11Ask(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window xwindow = 0;
  XWindowAttributes attributes;
  // A destroyed window's reply is an error, which OnError notes.
  if (X11Of(window, &display, &xwindow)) XGetWindowAttributes(display, xwindow, &attributes);
#else
  (void)window;
#endif
}

void X11EndAtOnceOnLoss(bool on) { gEndAtOnce = on; }

bool X11WindowSize(SDL_Window* window, int* w, int* h) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window xwindow = 0;
  XWindowAttributes attributes;
  if (!X11Of(window, &display, &xwindow) || !XGetWindowAttributes(display, xwindow, &attributes))
    return false;
  *w = attributes.width;
  *h = attributes.height;
  return true;
#else
  (void)window, (void)w, (void)h;
  return false;
#endif
}

bool X11WithoutWindowManager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Of(window, &display, &xwindow)) return false;
  // A window manager that follows the desktop conventions names its own window on the root.
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return true;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* value = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                        &type, &format, &count, &after, &value);
  const bool found = status == Success && type == XA_WINDOW && count == 1;
  if (value) XFree(value);
  return !found;
#else
  (void)window;
  return false;
#endif
}

}  // namespace platform::sdl
