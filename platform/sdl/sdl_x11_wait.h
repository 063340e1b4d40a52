// Sleeping on the window's X connection itself: until the X server has something for us or a
// moment comes, with one wake-up and to the microsecond. SDL's own wait counts in whole
// milliseconds, so pacing the retrace with it takes a second, short sleep after it.
#pragma once
#include <SDL2/SDL_video.h>

#include <cstdint>
#include <memory>

namespace platform::sdl {

class X11Wait {
 public:
  // Null where the window is not on an X server.
  static std::unique_ptr<X11Wait> For(SDL_Window* window);
  // Sleeps at most `nanoseconds`; true when the X server sent something (or had sent it
  // already, read but not yet taken), false when the time ran out or a signal came.
  bool Sleep(int64_t nanoseconds);

 private:
  X11Wait() = default;
  void* display_ = nullptr;  // the connection SDL opened, as Xlib's Display
  int fd_ = -1;
};

}  // namespace platform::sdl
