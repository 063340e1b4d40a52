// Window, renderer and picture drawing for the SDL machine.
#include "platform/sdl/sdl_video.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/machine/platform.h"
#include "platform/sdl/sdl_x11.h"

namespace platform::sdl {

using window::Box;
using window::ChangedBoxes;
using window::DefaultScale;
using window::FitScale;
using window::LayoutPicture;
using window::RowSpan;
using window::WindowSizeForScale;

static_assert(FrameChanges::kPieceBytes == window::kChangedPieceBytes,
              "the frame's changes are read as they are kept");

namespace {

// What a drawing on the window's surface redraws is cut into tiles of the picture: a frame of
// play moves a few sprites, the menu's snow changes a few hundred scattered pixels.
constexpr int kTileW = 8, kTileH = 8, kJoinTiles = 1;
// Up to this many pixels a frame go to the X server as boxes of their own, copied into the
// requests. More go through shared memory as strips the width of the window: the X server
// copies those straight, while a box narrower than the window costs it a pixmap of its own.
constexpr int64_t kMostPutPixels = 40000;
// Many changes to a picture shared with the X server go as one copy clipped to any number of
// boxes, so they are found in smaller tiles (measured: smaller ones cost the X server more in
// boxes than they save it in pixels); one clip of up to this many boxes goes with its copy.
constexpr int kSharedTileW = 4, kSharedTileH = 4, kSharedJoinTiles = 1;
constexpr size_t kMostSharedBoxes = 2000;

int64_t SentArea(const std::vector<SDL_Rect>& rects) {
  int64_t area = 0;
  for (const SDL_Rect& r : rects) area += int64_t{r.w} * r.h;
  return area;
}

// The window's rows that show rows in which two frames differ or that hold a recoloured colour,
// as strips across the whole window; the picture's top row is at `top`.
std::vector<SDL_Rect> RowStrips(const uint8_t* before, const uint8_t* after, const uint8_t* recoloured,
                                const SharpScaler& scaler, int top, int width) {
  std::vector<SDL_Rect> strips;
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* row = after + static_cast<size_t>(y) * kWidth;
    bool changed = std::memcmp(before + static_cast<size_t>(y) * kWidth, row, kWidth) != 0;
    if (!changed && recoloured) {
      uint8_t any = 0;
      for (int x = 0; x < kWidth; ++x) any |= recoloured[row[x]];
      changed = any != 0;
    }
    if (!changed) continue;
    const RowSpan out = scaler.OutputRows(RowSpan{y, y + 1});
    if (out.Empty()) continue;
    if (!strips.empty() && top + out.first <= strips.back().y + strips.back().h) {
      SDL_Rect& last = strips.back();
      last.h = std::max(last.y + last.h, top + out.end) - last.y;
    } else {
      strips.push_back(SDL_Rect{0, top + out.first, width, out.end - out.first});
    }
  }
  return strips;
}

// The rows of the window the boxes touch, as strips across the whole window.
std::vector<SDL_Rect> Strips(std::vector<SDL_Rect> boxes, int width) {
  std::sort(boxes.begin(), boxes.end(), [](const SDL_Rect& a, const SDL_Rect& b) { return a.y < b.y; });
  std::vector<SDL_Rect> strips;
  for (const SDL_Rect& r : boxes) {
    if (!strips.empty() && r.y <= strips.back().y + strips.back().h) {
      SDL_Rect& last = strips.back();
      last.h = std::max(last.y + last.h, r.y + r.h) - last.y;
    } else {
      strips.push_back(SDL_Rect{0, r.y, width, r.h});
    }
  }
  return strips;
}

void InitialWindowSize(const HostOptions& options, int* w, int* h) {
  int scale = options.scale;
  SDL_Rect usable;
  const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
  if (scale <= 0) {
    scale = known ? DefaultScale(usable.w, usable.h, options.square) : 2;
  } else if (known) {
    // A window larger than the screen would open partly off it, its picture cut.
    const int fitted = FitScale(scale, options.square, usable.w, usable.h);
    if (fitted < scale) {
      WindowSizeForScale(scale, options.square, w, h);
      std::fprintf(stderr, "%s: --scale %d (%d x %d) is larger than the screen's %d x %d; using --scale %d\n",
                   program_invocation_short_name, scale, *w, *h, usable.w, usable.h, fitted);
      scale = fitted;
    }
  }
  WindowSizeForScale(scale, options.square, w, h);
}

// True when the renderer draws with the processor: SDL's software renderer, or OpenGL over a
// software rasteriser (as on a virtual display).
bool DrawsOnProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  const unsigned char* name = getString(0x1F01);  // the GL renderer's name
  if (!name) return false;
  const char* text = reinterpret_cast<const char*>(name);
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software"}) {
    if (std::strstr(text, soft)) return true;
  }
  return false;
}

// Both formats keep red, green and blue where the scaler puts them; the top byte is unused.
bool HoldsScalerPixels(const SDL_Surface* surface) {
  const uint32_t format = surface->format->format;
  return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
}

// `black` over the part `r` of a picture of 32-bit pixels in rows `pitch` bytes apart.
void FillBlack(uint8_t* pixels, int pitch, const SDL_Rect& r, uint32_t black) {
  for (int y = r.y; y < r.y + r.h; ++y) {
    std::fill_n(reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * pitch) + r.x, r.w, black);
  }
}

// The colour table's 256 entries as opaque 0xAARRGGBB pixels.
void ColourPixels(const uint8_t* colours, uint32_t* pixels) {
  for (int i = 0; i < 256; ++i) {
    pixels[i] = 0xFF000000u | uint32_t{Expand6(colours[i * 3])} << 16 |
                uint32_t{Expand6(colours[i * 3 + 1])} << 8 | Expand6(colours[i * 3 + 2]);
  }
}

}  // namespace

void Video::Reveal() {
  if (revealed_) return;
  revealed_ = true;
  // SDL waits for the window to be mapped, which a window destroyed meanwhile never is.
  X11Ask(window_);
  if (!X11Loss().empty()) return;
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) {
    SDL_ShowWindow(window_);
    redraw_ = true;
    // Placed once shown: a hidden window's place is the display server's to choose.
    if (coverWhenShown_) {
      coverWhenShown_ = false;
      ToggleFullscreen();
    }
  }
}

void ReleaseVideo() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

namespace {
// A window left as it was when its display went away: it stays reachable here, for what it
// still holds is kept on purpose (the process is about to end anyway).
Video* volatile gAbandonedVideo = nullptr;
}  // namespace

void CloseVideo(std::unique_ptr<Video> video) {
  if (!X11Loss().empty()) {
    gAbandonedVideo = video.release();
    return;
  }
  X11EndAtOnceOnLoss(true);
  video.reset();
  ReleaseVideo();
  X11EndAtOnceOnLoss(false);
}

std::unique_ptr<Video> Video::Open(const HostOptions& options, std::string* error) {
  std::unique_ptr<Video> video(new Video);
  video->square_ = options.square;
  int w = 0, h = 0;
  InitialWindowSize(options, &w, &h);
  // Hidden until the program switches to the picture mode: a program that gives up before
  // that (no memory for its frame, say) shows nothing at all.
  uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  video->title_ = options.windowTitle.empty() ? program_invocation_short_name : options.windowTitle;
  video->window_ =
      SDL_CreateWindow(video->title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!video->window_) {
    *error = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(video->window_, kWidth / 2, kHeight / 2);
  if (options.fullscreen && X11WithoutWindowManager(video->window_)) {
    // The window keeps its windowed size where nobody carries out the request: it covers the
    // screen itself instead, as Alt+Enter does there.
    SDL_SetWindowFullscreen(video->window_, 0);
    video->coverWhenShown_ = true;
  }
  // The clock is the emulated retrace, so presenting must never wait for the monitor.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // The software renderer writes straight to the window, not through an OpenGL texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Renderer*& renderer = video->renderer_;
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
    // A renderer named in SDL_RENDER_DRIVER is the one drawn with.
    renderer = SDL_CreateRenderer(video->window_, -1, 0);
  } else {
    renderer = SDL_CreateRenderer(video->window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer || DrawsOnProcessor(renderer)) {
      // Without a graphics card every renderer copies the whole window each time; drawing on
      // the window's surface ourselves lets a frame send only the rows that changed.
      if (renderer) SDL_DestroyRenderer(renderer);
      renderer = nullptr;
      SDL_Surface* surface = SDL_GetWindowSurface(video->window_);
      if (surface && HoldsScalerPixels(surface)) {
        video->onSurface_ = true;
        video->x11Put_ = X11Put::For(video->window_);
        return video;
      }
      renderer = SDL_CreateRenderer(video->window_, -1, SDL_RENDERER_SOFTWARE);
    }
  }
  video->scaleOnProcessor_ = DrawsOnProcessor(renderer);
  return video;
}

Video::~Video() {
  x11Put_.reset();  // it draws on the window
  if (markTexture_) SDL_DestroyTexture(markTexture_);
  if (canvas_) SDL_DestroyTexture(canvas_);
  if (stage_) SDL_DestroyTexture(stage_);
  if (picture_) SDL_DestroyTexture(picture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

void Video::ForgetTextures() {
  if (markTexture_) SDL_DestroyTexture(markTexture_);
  markTexture_ = nullptr;
  if (canvas_) SDL_DestroyTexture(canvas_);
  if (stage_) SDL_DestroyTexture(stage_);
  if (picture_) SDL_DestroyTexture(picture_);
  canvas_ = stage_ = picture_ = nullptr;
  canvasW_ = canvasH_ = 0;
  stageW_ = stageH_ = 0;
  stageFailed_ = false;
  redraw_ = true;
}

void Video::OutputSize(int* w, int* h) const {
  if (renderer_ && SDL_GetRendererOutputSize(renderer_, w, h) == 0) return;
  SDL_GetWindowSizeInPixels(window_, w, h);
}

PictureLayout Video::Layout() const {
  int w = 0, h = 0;
  OutputSize(&w, &h);
  return LayoutPicture(w, h, square_);
}

void Video::WindowToPixels(int wx, int wy, double* px, double* py) const {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  OutputSize(&ow, &oh);
  *px = ww > 0 ? wx * static_cast<double>(ow) / ww : wx;
  *py = wh > 0 ? wy * static_cast<double>(oh) / wh : wy;
}

void Video::PixelsToWindow(double px, double py, int* wx, int* wy) const {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  OutputSize(&ow, &oh);
  *wx = static_cast<int>(ow > 0 ? px * ww / ow : px);
  *wy = static_cast<int>(oh > 0 ? py * wh / oh : py);
}

void Video::Colour(const uint8_t* frame, const uint8_t* colours) {
  uint32_t lookup[256];
  ColourPixels(colours, lookup);
  rgb_.resize(kFrameBytes);
  for (int i = 0; i < kFrameBytes; ++i) rgb_[i] = lookup[frame[i]];
}

bool Video::Upload() {
  if (!picture_) {
    picture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    if (!picture_) return false;
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
  }
  return SDL_UpdateTexture(picture_, nullptr, rgb_.data(), kWidth * 4) == 0;
}

bool Video::ScaleToCanvas(const PictureLayout& layout) {
  int w = layout.dest.w, h = layout.dest.h;
  // Square pixels are whole multiples already: the stage is the picture's final size.
  int stageW = layout.stageW > 0 ? layout.stageW : w;
  int stageH = layout.stageH > 0 ? layout.stageH : h;
  if (!canvas_ || canvasW_ != w || canvasH_ != h || canvasStageW_ != stageW || canvasStageH_ != stageH) {
    if (canvas_) SDL_DestroyTexture(canvas_);
    canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!canvas_) return false;
    canvasW_ = w;
    canvasH_ = h;
    canvasStageW_ = stageW;
    canvasStageH_ = stageH;
    scaler_.Configure(kWidth, kHeight, stageW, stageH, w, h);
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(canvas_, nullptr, &pixels, &pitch) != 0) return false;
  scaler_.Scale(rgb_.data(), static_cast<uint32_t*>(pixels), pitch);
  SDL_UnlockTexture(canvas_);
  return true;
}

SDL_Texture* Video::Stage(int w, int h) {
  if (stageFailed_) return nullptr;
  if (stage_ && stageW_ == w && stageH_ == h) return stage_;
  if (stage_) SDL_DestroyTexture(stage_);
  stage_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!stage_) {
    // Without render targets the picture is drawn straight, sharp but unevenly sized.
    stageFailed_ = true;
    return nullptr;
  }
  SDL_SetTextureScaleMode(stage_, SDL_ScaleModeLinear);
  stageW_ = w;
  stageH_ = h;
  return stage_;
}

void Video::ShowOnSurface(const uint8_t* frame, const uint8_t* colours, bool picture) {
  // Where the X server reads a picture of ours from shared memory, that picture is the one
  // drawn in; otherwise SDL's surface of the window.
  SDL_Surface* surface = nullptr;
  uint8_t* pixelsBase = nullptr;
  int pitch = 0, width = 0, height = 0;
  if (x11Put_) {
    SDL_GetWindowSizeInPixels(window_, &width, &height);
    pixelsBase = reinterpret_cast<uint8_t*>(x11Put_->SharedPixels(width, height, &pitch));
  }
  const bool shared = pixelsBase != nullptr;
  if (!shared) {
    surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    width = surface->w;
    height = surface->h;
  }
  const PictureLayout layout = LayoutPicture(width, height, square_);
  // A resized window gets a new surface, possibly at the old address: the size tells.
  const bool sameWindow = !redraw_ && surface == shownSurface_ &&
                          (shared ? pixelsBase : surface->pixels) == shownPixels_ && width == shownW_ &&
                          height == shownH_ && layout == shownLayout_;
  const bool lock = surface && SDL_MUSTLOCK(surface);
  if (surface && (!HoldsScalerPixels(surface) || (lock && SDL_LockSurface(surface) != 0))) {
    redraw_ = true;
    return;
  }
  if (surface) {
    pixelsBase = static_cast<uint8_t*>(surface->pixels);
    pitch = surface->pitch;
  }
  const SDL_Rect whole{0, 0, width, height};
  const uint32_t black = surface ? SDL_MapRGB(surface->format, 0, 0, 0) : 0;
  if (!sameWindow) FillBlack(pixelsBase, pitch, whole, black);
  std::vector<SDL_Rect> sent;
  if (!sameWindow) sent.push_back(whole);
  if (!picture && sameWindow && shownPicture_) {
    SDL_Rect dest{layout.dest.x, layout.dest.y, layout.dest.w, layout.dest.h};
    FillBlack(pixelsBase, pitch, dest, black);
    sent.push_back(dest);
  }
  std::vector<SDL_Rect> strips;
  if (picture) {
    if (!sameWindow) {
      int stageW = layout.stageW > 0 ? layout.stageW : layout.dest.w;
      int stageH = layout.stageH > 0 ? layout.stageH : layout.dest.h;
      scaler_.Configure(kWidth, kHeight, stageW, stageH, layout.dest.w, layout.dest.h);
    }
    uint32_t lookup[256];
    ColourPixels(colours, lookup);
    std::vector<Box> boxes;
    const bool compared = sameWindow && shownPicture_;
    uint8_t recoloured[256];
    uint8_t anyRecoloured = 0;
    if (compared) {
      // Pixels are drawn again where they changed or one of their colours now looks
      // different: in a fade, black stays black.
      for (int i = 0; i < 256; ++i) anyRecoloured |= recoloured[i] = lookup[i] != lookup_[i];
      // Small tiles only while the changes are many (the last frame's were), for they go as
      // one clipped copy then; a few go as boxes of their own, each a request.
      const bool fine = shared && manyChanges_;
      const int tileW = fine ? kSharedTileW : kTileW, tileH = fine ? kSharedTileH : kTileH;
      const int join = fine ? kSharedJoinTiles : kJoinTiles;
      if (anyRecoloured) {
        // The colours each row holds, known anew only for the rows that changed since: a
        // palette that moves every retrace (the menu's) is then looked for in a few rows.
        for (int y = 0; y < kHeight; ++y) {
          const size_t at = static_cast<size_t>(y) * kWidth;
          if (rowColoursStale_[static_cast<size_t>(y)] ||
              std::memcmp(shownFrame_.data() + at, frame + at, kWidth) != 0) {
            rowColours_[static_cast<size_t>(y)].Of(frame + at, kWidth);
            rowColoursStale_[static_cast<size_t>(y)] = 0;
          }
        }
      }
      boxes = ChangedBoxes(shownFrame_.data(), frame, kWidth, kHeight, tileW, tileH, join,
                           anyRecoloured ? recoloured : nullptr, anyRecoloured ? rowColours_.data() : nullptr,
                           mayDiffer_.whole ? nullptr : mayDiffer_.rows);
    } else {
      boxes.push_back(Box{0, 0, kWidth, kHeight});
    }
    std::memcpy(lookup_, lookup, sizeof lookup_);
    uint8_t* pixels = pixelsBase + layout.dest.y * pitch + layout.dest.x * 4;
    for (const Box& box : boxes) {
      const Box out = scaler_.ScaleBox(frame, lookup_, box, reinterpret_cast<uint32_t*>(pixels), pitch);
      if (!out.Empty() && sameWindow) {
        sent.push_back(
            SDL_Rect{layout.dest.x + out.x0, layout.dest.y + out.y0, out.x1 - out.x0, out.y1 - out.y0});
      }
    }
    // Many changes go as strips across the window, of the rows that show changed rows.
    if (compared && !shared && SentArea(sent) > kMostPutPixels) {
      strips = RowStrips(shownFrame_.data(), frame, anyRecoloured ? recoloured : nullptr, scaler_,
                         layout.dest.y, width);
    }
    // What is shown now: the frame as it was, with the changed boxes' rows taken anew.
    if (shownFrame_.size() != static_cast<size_t>(kFrameBytes))
      shownFrame_.assign(frame, frame + kFrameBytes);
    rowColours_.resize(kHeight);
    rowColoursStale_.resize(kHeight, 1);
    // Each row once, however many boxes cross it.
    uint8_t taken[kHeight] = {};
    for (const Box& box : boxes) std::fill(taken + box.y0, taken + box.y1, 1);
    for (int y = 0; y < kHeight; ++y) {
      if (!taken[y]) continue;
      const size_t at = static_cast<size_t>(y) * kWidth;
      std::memcpy(shownFrame_.data() + at, frame + at, kWidth);
      if (!anyRecoloured) rowColoursStale_[static_cast<size_t>(y)] = 1;
    }
  }
  if (picture) MarkOnSurface(pixelsBase, pitch, layout, !sameWindow, &sent);
  if (lock) SDL_UnlockSurface(surface);
  shownSurface_ = surface;
  shownPixels_ = shared ? static_cast<void*>(pixelsBase) : surface->pixels;
  shownW_ = width;
  shownH_ = height;
  shownLayout_ = layout;
  shownPicture_ = picture;
  redraw_ = false;
  mayDiffer_.Clear();
  if (sent.empty()) return;
  if (shared) {
    // A few pixels cost the X server less copied in requests of their own; past so many
    // boxes its work of making a clip of them outweighs the pixels it would not copy, and
    // strips across the window go.
    manyChanges_ = SentArea(sent) > kMostPutPixels;
    if (sameWindow && !manyChanges_) {
      x11Put_->Send(reinterpret_cast<const uint32_t*>(pixelsBase), pitch, width, height, sent.data(),
                    static_cast<int>(sent.size()));
      return;
    }
    if (sent.size() > kMostSharedBoxes) sent = Strips(std::move(sent), width);
    if (!x11Put_->SendShared(sent.data(), static_cast<int>(sent.size()))) redraw_ = true;
    return;
  }
  if (sameWindow && SentArea(sent) <= kMostPutPixels && x11Put_ &&
      x11Put_->Send(surface, sent.data(), static_cast<int>(sent.size()))) {
    return;
  }
  if (sameWindow) sent = strips.empty() ? Strips(std::move(sent), width) : std::move(strips);
  if (SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size())) != 0) redraw_ = true;
}

void Video::Show(const uint8_t* frame, const uint8_t* colours, bool picture, const FrameChanges* changed) {
  // A window off the screen (minimised, on another desktop) is not drawn: nobody would see it,
  // and its drawing would cost as much as a shown one's. It is drawn whole once it is back.
  if (Unseen()) {
    redraw_ = true;
    return;
  }
  ++drawings_;
  if (changed) {
    mayDiffer_.Add(*changed);
  } else {
    mayDiffer_.MarkAll();
  }
  if (onSurface_) {
    ShowOnSurface(frame, colours, picture);
    return;
  }
  // The stage is drawn before the window is cleared: some renderers lose what was drawn to
  // the window when the target changes.
  PictureLayout layout = Layout();
  SDL_Rect dest{layout.dest.x, layout.dest.y, layout.dest.w, layout.dest.h};
  SDL_Texture* source = nullptr;
  if (picture) Colour(frame, colours);
  if (picture && scaleOnProcessor_ && ScaleToCanvas(layout)) {
    source = canvas_;
  } else if (picture && Upload()) {
    source = picture_;
    SDL_Texture* stage = layout.stageW > 0 ? Stage(layout.stageW, layout.stageH) : nullptr;
    if (stage && SDL_SetRenderTarget(renderer_, stage) == 0 &&
        SDL_RenderCopy(renderer_, picture_, nullptr, nullptr) == 0) {
      source = stage;
    }
  }
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (source) SDL_RenderCopy(renderer_, source, nullptr, &dest);
  if (source) MarkWithRenderer(layout);
  SDL_RenderPresent(renderer_);
  mayDiffer_.Clear();  // every frame is drawn whole here
}

void Video::ToggleFullscreen() {
  redraw_ = true;
  if (coversScreen_) {
    coversScreen_ = false;
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    FollowRealSize();
    return;
  }
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Rect screen;
  if (!full && X11WithoutWindowManager(window_) &&
      SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) == 0) {
    // Nobody would carry out a fullscreen request; without a window manager a window may
    // place itself, so it covers the screen as a fullscreen one would.
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
    coversScreen_ = true;
  } else {
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  FollowRealSize();
}

void Video::FollowRealSize() {
  int realW = 0, realH = 0, w = 0, h = 0;
  if (!X11WindowSize(window_, &realW, &realH)) return;
  SDL_GetWindowSize(window_, &w, &h);
  // A window manager's changes reach SDL as resize events, which may still be on their way.
  if ((realW == w && realH == h) || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) ||
      !X11WithoutWindowManager(window_)) {
    return;
  }
  SDL_SetWindowSize(window_, realW, realH);
  redraw_ = true;
}

}  // namespace platform::sdl
