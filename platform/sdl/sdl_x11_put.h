// Sending parts of the window's surface to the X server without waiting for it. SDL's own
// update of the window waits for the X server to answer every time (a round trip a frame,
// and a wake-up for its answer); a few small boxes a retrace need no such wait, since their
// pixels are copied into the request as it is made.
#pragma once
#include <SDL2/SDL_rect.h>
#include <SDL2/SDL_surface.h>
#include <SDL2/SDL_video.h>

#include <memory>

namespace platform::sdl {

class X11Put {
 public:
  // Null where the window is not on an X server, or its pixels are not plainly the screen's
  // own format (then SDL's way is the one to use).
  static std::unique_ptr<X11Put> For(SDL_Window* window);
  // Sends the boxes of `surface` (the window's surface, at the window's size) and flushes the
  // connection; false when the surface does not have the screen's pixel format.
  bool Send(SDL_Surface* surface, const SDL_Rect* rects, int count);

 private:
  X11Put() = default;
  void* display_ = nullptr;  // Xlib's Display, the connection SDL opened
  unsigned long window_ = 0;
  void* visual_ = nullptr;
  int depth_ = 0, screen_ = 0;
};

}  // namespace platform::sdl
