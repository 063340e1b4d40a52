// XPutImage of parts of the window's surface, on the default GC, flushed but not waited for;
// and a picture in shared memory (MIT-SHM) shown by one clipped XShmPutImage a frame.
#include "platform/sdl/sdl_x11_put.h"

#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_x11.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#endif

namespace platform::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The shared-memory calls, from the X extension library SDL itself loads at run time: found
// there rather than linked, a program on the library links what it did before, and a system
// without the library shows the picture the other way.
struct ShmCalls {
  decltype(&XShmQueryExtension) query = nullptr;
  decltype(&XShmCreateImage) createImage = nullptr;
  decltype(&XShmAttach) attach = nullptr;
  decltype(&XShmDetach) detach = nullptr;
  decltype(&XShmPutImage) put = nullptr;
};

const ShmCalls* LoadShmCalls() {
  static const ShmCalls* loaded = []() -> const ShmCalls* {
    void* library = dlopen("libXext.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static ShmCalls calls;
    calls.query = reinterpret_cast<decltype(calls.query)>(dlsym(library, "XShmQueryExtension"));
    calls.createImage = reinterpret_cast<decltype(calls.createImage)>(dlsym(library, "XShmCreateImage"));
    calls.attach = reinterpret_cast<decltype(calls.attach)>(dlsym(library, "XShmAttach"));
    calls.detach = reinterpret_cast<decltype(calls.detach)>(dlsym(library, "XShmDetach"));
    calls.put = reinterpret_cast<decltype(calls.put)>(dlsym(library, "XShmPutImage"));
    if (!calls.query || !calls.createImage || !calls.attach || !calls.detach || !calls.put) return nullptr;
    return &calls;
  }();
  return loaded;
}

// Set by the error handler while the X server is asked to attach a segment: a server on
// another machine, or one not allowed to read our memory, refuses.
bool gAttachRefused = false;
int OnAttachError(Display*, XErrorEvent*) {
  gAttachRefused = true;
  return 0;
}

// Shared pictures can be turned off, so that the other way can be tried and compared.
bool SharingAllowed() {
  const char* off = std::getenv("GIFTRELAY_WINDOW_NO_SHM");
  return off == nullptr || *off == 0 || std::strcmp(off, "0") == 0;
}

}  // namespace

struct X11Put::Shared {
  const ShmCalls* calls = nullptr;
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  GC gc = nullptr;
  int w = 0, h = 0;
  std::vector<XRectangle> clip;
};
#else
struct X11Put::Shared {};
#endif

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
  put->sharedFailed_ = !SharingAllowed();
  return put;
#else
  (void)window;
  return nullptr;
#endif
}

X11Put::~X11Put() { ReleaseShared(); }

bool X11Put::Send(SDL_Surface* surface, const SDL_Rect* rects, int count) {
  if (surface->format->BytesPerPixel != 4 || surface->format->Rmask != 0xFF0000 ||
      surface->format->Gmask != 0xFF00 || surface->format->Bmask != 0xFF) {
    return false;
  }
  Send(static_cast<const uint32_t*>(surface->pixels), surface->pitch, surface->w, surface->h, rects, count);
  return true;
}

void X11Put::Send(const uint32_t* pixels, int pitch, int w, int h, const SDL_Rect* rects, int count) {
#if defined(SDL_VIDEO_DRIVER_X11)
  auto* display = static_cast<Display*>(display_);
  // Xlib only reads the pixels, to copy them into the requests.
  XImage* image = XCreateImage(display, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap,
                               0, const_cast<char*>(reinterpret_cast<const char*>(pixels)),
                               static_cast<unsigned>(w), static_cast<unsigned>(h), 32, pitch);
  if (!image) return;
  const GC gc = DefaultGC(display, screen_);
  for (int i = 0; i < count; ++i) {
    // A connection found dead while the requests went out takes no more of them: Xlib's
    // buffer is no longer there to put them in.
    if (!X11ConnectionLost().empty()) break;
    const SDL_Rect& r = rects[i];
    XPutImage(display, window_, gc, image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
              static_cast<unsigned>(r.h));
  }
  image->data = nullptr;  // the pixels are the caller's
  XDestroyImage(image);
  XFlush(display);
#else
  (void)pixels, (void)pitch, (void)w, (void)h, (void)rects, (void)count;
#endif
}

void X11Put::ReleaseShared() {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!shared_) return;
  auto* display = static_cast<Display*>(display_);
  Shared& s = *shared_;
  // The X server lets go of the segment after the copies asked for before; the segment itself
  // was marked for removal once attached, so it goes when both sides have let go.
  s.calls->detach(display, &s.segment);
  if (s.image) {
    s.image->data = nullptr;
    XDestroyImage(s.image);
  }
  shmdt(s.segment.shmaddr);
  if (s.gc) XFreeGC(display, s.gc);
  XFlush(display);
#endif
  shared_.reset();
}

uint32_t* X11Put::SharedPixels(int w, int h, int* pitch) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (sharedFailed_ || w <= 0 || h <= 0) return nullptr;
  if (shared_ && shared_->w == w && shared_->h == h) {
    *pitch = shared_->image->bytes_per_line;
    return reinterpret_cast<uint32_t*>(shared_->image->data);
  }
  ReleaseShared();
  sharedFailed_ = true;  // until the new picture is made
  const ShmCalls* calls = LoadShmCalls();
  auto* display = static_cast<Display*>(display_);
  if (!calls || !calls->query(display)) return nullptr;
  auto shared = std::make_unique<Shared>();
  shared->calls = calls;
  XImage* image =
      calls->createImage(display, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap,
                         nullptr, &shared->segment, static_cast<unsigned>(w), static_cast<unsigned>(h));
  if (!image) return nullptr;
  if (image->bits_per_pixel != 32) {
    XDestroyImage(image);
    return nullptr;
  }
  const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h);
  // Readable and writable by this user only: the X server is this user's or the system's.
  shared->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shared->segment.shmid < 0) {
    XDestroyImage(image);
    return nullptr;
  }
  void* memory = shmat(shared->segment.shmid, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(shared->segment.shmid, IPC_RMID, nullptr);
    XDestroyImage(image);
    return nullptr;
  }
  shared->segment.shmaddr = image->data = static_cast<char*>(memory);
  shared->segment.readOnly = True;
  gAttachRefused = false;
  XSync(display, False);
  auto* previous = XSetErrorHandler(OnAttachError);
  const bool attached = calls->attach(display, &shared->segment) && (XSync(display, False), !gAttachRefused);
  XSetErrorHandler(previous);
  shmctl(shared->segment.shmid, IPC_RMID, nullptr);
  if (!attached) {
    image->data = nullptr;
    XDestroyImage(image);
    shmdt(memory);
    return nullptr;
  }
  shared->image = image;
  shared->gc = XCreateGC(display, window_, 0, nullptr);
  shared->w = w;
  shared->h = h;
  shared_ = std::move(shared);
  sharedFailed_ = false;
  *pitch = image->bytes_per_line;
  return reinterpret_cast<uint32_t*>(image->data);
#else
  (void)w, (void)h, (void)pitch;
  return nullptr;
#endif
}

bool X11Put::SendShared(const SDL_Rect* rects, int count) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (!shared_) return false;
  Shared& s = *shared_;
  int x0 = s.w, y0 = s.h, x1 = 0, y1 = 0;
  s.clip.clear();
  for (int i = 0; i < count; ++i) {
    const int left = std::max(rects[i].x, 0), top = std::max(rects[i].y, 0);
    const int right = std::min(rects[i].x + rects[i].w, s.w), bottom = std::min(rects[i].y + rects[i].h, s.h);
    if (right <= left || bottom <= top) continue;
    s.clip.push_back(XRectangle{static_cast<short>(left), static_cast<short>(top),
                                static_cast<unsigned short>(right - left),
                                static_cast<unsigned short>(bottom - top)});
    x0 = std::min(x0, left);
    y0 = std::min(y0, top);
    x1 = std::max(x1, right);
    y1 = std::max(y1, bottom);
  }
  if (s.clip.empty()) return true;
  auto* display = static_cast<Display*>(display_);
  // The X server keeps overlapping boxes apart itself when it makes the clip of them.
  XSetClipRectangles(display, s.gc, 0, 0, s.clip.data(), static_cast<int>(s.clip.size()), Unsorted);
  s.calls->put(display, window_, s.gc, s.image, x0, y0, x0, y0, static_cast<unsigned>(x1 - x0),
               static_cast<unsigned>(y1 - y0), False);
  XFlush(display);
  return true;
#else
  (void)rects, (void)count;
  return false;
#endif
}

}  // namespace platform::sdl
