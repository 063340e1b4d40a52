// Waiting on the X connection with ppoll, which sleeps to the nanosecond.
#include "platform/sdl/sdl_x11_wait.h"

#include <SDL2/SDL_syswm.h>
#include <poll.h>

#include <ctime>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace platform::sdl {

std::unique_ptr<X11Wait> X11Wait::For(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
    return nullptr;
  std::unique_ptr<X11Wait> wait(new X11Wait);
  wait->display_ = info.info.x11.display;
  wait->fd_ = ConnectionNumber(info.info.x11.display);
  return wait;
#else
  (void)window;
  return nullptr;
#endif
}

bool X11Wait::Sleep(int64_t nanoseconds) {
#if defined(SDL_VIDEO_DRIVER_X11)
  // Events Xlib read along with a reply (a drawing's sync) wait in its queue, not on the socket.
  if (XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0) return true;
#endif
  if (nanoseconds < 0) nanoseconds = 0;
  const timespec timeout{static_cast<time_t>(nanoseconds / 1000000000),
                         static_cast<long>(nanoseconds % 1000000000)};
  pollfd connection{fd_, POLLIN, 0};
  return ppoll(&connection, 1, &timeout, nullptr) > 0;
}

}  // namespace platform::sdl
