// Sending parts of the window's picture to the X server without waiting for it. SDL's own
// update of the window waits for the X server to answer every time (a round trip a frame,
// and a wake-up for its answer); a few small boxes a retrace need no such wait, since their
// pixels are copied into the request as it is made.
//
// Where the X server runs on this machine, the picture can instead be one the X server reads
// from shared memory itself: a retrace's changes then cost one copy request clipped to the
// changed boxes, however many there are and wherever they lie, and the X server copies only
// the pixels inside them.
#pragma once
#include <SDL2/SDL_rect.h>
#include <SDL2/SDL_surface.h>
#include <SDL2/SDL_video.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::sdl {

class X11Put {
 public:
  // Null where the window is not on an X server, or its pixels are not plainly the screen's
  // own format (then SDL's way is the one to use).
  static std::unique_ptr<X11Put> For(SDL_Window* window);
  ~X11Put();
  X11Put(const X11Put&) = delete;
  X11Put& operator=(const X11Put&) = delete;

  // Sends the boxes of `surface` (the window's surface, at the window's size) and flushes the
  // connection; false when the surface does not have the screen's pixel format.
  bool Send(SDL_Surface* surface, const SDL_Rect* rects, int count);
  // The same from a picture of `w` x `h` pixels 0x00RRGGBB in rows `pitch` bytes apart.
  void Send(const uint32_t* pixels, int pitch, int w, int h, const SDL_Rect* rects, int count);

  // A picture of `w` x `h` pixels 0x00RRGGBB in memory shared with the X server, kept while
  // the size stays; its rows are `*pitch` bytes apart. Null where the X server cannot share
  // memory with this process (another machine's, or without the extension), and from then on.
  uint32_t* SharedPixels(int w, int h, int* pitch);
  // Shows the boxes of the shared picture in the window: one copy, clipped to them, flushed
  // but not waited for. False when there is no shared picture.
  bool SendShared(const SDL_Rect* rects, int count);

 private:
  X11Put() = default;
  void ReleaseShared();

  void* display_ = nullptr;  // Xlib's Display, the connection SDL opened
  unsigned long window_ = 0;
  void* visual_ = nullptr;
  int depth_ = 0, screen_ = 0;

  struct Shared;
  std::unique_ptr<Shared> shared_;
  bool sharedFailed_ = false;
};

}  // namespace platform::sdl
