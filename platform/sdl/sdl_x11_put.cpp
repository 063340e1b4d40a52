// XPutImage of parts of the window's surface, on the default GC, flushed but not waited for.
#include "platform/sdl/sdl_x11_put.h"

#include <SDL2/SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace platform::sdl {

std::unique_ptr<X11Put> X11Put::For(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
    return nullptr;
  Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return nullptr;
  // The default GC belongs to the screen's root: it draws only on windows of the root's depth.
  // Only the 32-bit layout the scaler writes is sent this way; the pixels are the same values
  // SDL would send, whatever the visual's class.
  const int screen = XScreenNumberOfScreen(attributes.screen);
  Visual* visual = attributes.visual;
  if (attributes.depth != DefaultDepth(display, screen) || attributes.depth != 24 ||
      visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
    return nullptr;
  }
  std::unique_ptr<X11Put> put(new X11Put);
  put->display_ = display;
  put->window_ = info.info.x11.window;
  put->visual_ = visual;
  put->depth_ = attributes.depth;
  put->screen_ = screen;
  return put;
#else
  (void)window;
  return nullptr;
#endif
}

bool X11Put::Send(SDL_Surface* surface, const SDL_Rect* rects, int count) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (surface->format->BytesPerPixel != 4 || surface->format->Rmask != 0xFF0000 ||
      surface->format->Gmask != 0xFF00 || surface->format->Bmask != 0xFF) {
    return false;
  }
  auto* display = static_cast<Display*>(display_);
  XImage* image = XCreateImage(display, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap,
                               0, static_cast<char*>(surface->pixels), static_cast<unsigned>(surface->w),
                               static_cast<unsigned>(surface->h), 32, surface->pitch);
  if (!image) return false;
  const GC gc = DefaultGC(display, screen_);
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& r = rects[i];
    XPutImage(display, window_, gc, image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
              static_cast<unsigned>(r.h));
  }
  image->data = nullptr;  // the surface's pixels are SDL's
  XDestroyImage(image);
  XFlush(display);
  return true;
#else
  (void)surface, (void)rects, (void)count;
  return false;
#endif
}

}  // namespace platform::sdl
