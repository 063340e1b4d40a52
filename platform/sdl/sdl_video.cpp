// Window, renderer and picture drawing for the SDL machine.
#include "platform/sdl/sdl_video.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace platform::sdl {
namespace {

void InitialWindowSize(const HostOptions& options, int* w, int* h) {
  int scale = options.scale;
  if (scale <= 0) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      scale = DefaultScale(usable.w, usable.h, options.square);
    } else {
      scale = 2;
    }
  }
  WindowSizeForScale(scale, options.square, w, h);
}

}  // namespace

std::unique_ptr<Video> Video::Open(const HostOptions& options, std::string* error) {
  std::unique_ptr<Video> video(new Video);
  video->square_ = options.square;
  int w = 0, h = 0;
  InitialWindowSize(options, &w, &h);
  uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  video->window_ = SDL_CreateWindow("Gift Relay", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    w, h, flags);
  if (!video->window_) {
    *error = SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(video->window_, kWidth / 2, kHeight / 2);
  // The clock is the emulated retrace, so presenting must never wait for the monitor.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  video->renderer_ = SDL_CreateRenderer(video->window_, -1, SDL_RENDERER_ACCELERATED);
  if (!video->renderer_) video->renderer_ = SDL_CreateRenderer(video->window_, -1, 0);
  if (!video->renderer_) {
    *error = SDL_GetError();
    return nullptr;
  }
  return video;
}

Video::~Video() {
  if (stage_) SDL_DestroyTexture(stage_);
  if (picture_) SDL_DestroyTexture(picture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

void Video::ForgetTextures() {
  if (stage_) SDL_DestroyTexture(stage_);
  if (picture_) SDL_DestroyTexture(picture_);
  stage_ = picture_ = nullptr;
  stageW_ = stageH_ = 0;
  stageFailed_ = false;
}

void Video::OutputSize(int* w, int* h) const {
  if (SDL_GetRendererOutputSize(renderer_, w, h) != 0) SDL_GetWindowSize(window_, w, h);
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

bool Video::Upload(const uint8_t* frame, const uint8_t* colours) {
  if (!picture_) {
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                 SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
    if (!picture_) return false;
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
  }
  uint32_t lookup[256];
  for (int i = 0; i < 256; ++i) {
    lookup[i] = 0xFF000000u | uint32_t{Expand6(colours[i * 3])} << 16 |
                uint32_t{Expand6(colours[i * 3 + 1])} << 8 | Expand6(colours[i * 3 + 2]);
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(picture_, nullptr, &pixels, &pitch) != 0) return false;
  for (int y = 0; y < kHeight; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    const uint8_t* src = frame + y * kWidth;
    for (int x = 0; x < kWidth; ++x) row[x] = lookup[src[x]];
  }
  SDL_UnlockTexture(picture_);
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

void Video::Show(const uint8_t* frame, const uint8_t* colours, bool picture) {
  // The stage is drawn before the window is cleared: some renderers lose what was drawn to
  // the window when the target changes.
  PictureLayout layout = Layout();
  SDL_Rect dest{layout.dest.x, layout.dest.y, layout.dest.w, layout.dest.h};
  SDL_Texture* source = nullptr;
  if (picture && Upload(frame, colours)) {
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
  SDL_RenderPresent(renderer_);
}

void Video::ToggleFullscreen() {
  bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace platform::sdl
