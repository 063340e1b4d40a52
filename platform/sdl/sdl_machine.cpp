// The window machine's display, clock, keyboard and mouse operations.
#include "platform/sdl/sdl_machine.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/png_writer.h"
#include "platform/quit_signal.h"
#include "platform/sdl/sdl_screenshot.h"

namespace platform::sdl {

SdlMachine::SdlMachine(const HostOptions& options, std::unique_ptr<Video> video)
    : video_(std::move(video)), screenshots_(options.screenshots) {
  std::stable_sort(screenshots_.begin(), screenshots_.end(),
                   [](const Screenshot& a, const Screenshot& b) { return a.retrace < b.retrace; });
  SDL_StartTextInput();
  pads_.Start();
}

SdlMachine::~SdlMachine() {
  SDL_StopTextInput();
  pads_.Stop();
  video_.reset();
  ReleaseVideo();
}

void SdlMachine::SetMode(uint16_t ax) {
  if (ax >> 8) return;  // another video function, not a mode change
  mode_ = ax & 0x7F;
  if (mode_ == 0x13) {
    video_->Reveal();
    DefaultColours(colours_);
    std::memset(frame_, 0, sizeof frame_);
  }
  changed_ = true;
}

void SdlMachine::WriteFrame(const uint8_t* frame) {
  if (std::memcmp(frame_, frame, kFrameBytes) == 0) return;
  std::memcpy(frame_, frame, kFrameBytes);
  changed_ = true;
}

void SdlMachine::WriteColours(const uint8_t* rgb) {
  if (std::memcmp(colours_, rgb, kPaletteBytes) == 0) return;
  std::memcpy(colours_, rgb, kPaletteBytes);
  changed_ = true;
}

void SdlMachine::ReadColours(uint8_t* rgb) { std::memcpy(rgb, colours_, kPaletteBytes); }

bool SdlMachine::InRetrace() {
  int64_t now = clock_.Ticks();
  // A program that watches the signal itself still gets its picture shown and its events read.
  ServiceRetrace(now / kTicksPerRetrace);
  return InRetraceAt(now);
}

void SdlMachine::WaitRetraceStart() {
  PumpEvents();
  if (QuitRequested()) return;
  int64_t start = NextRetraceStart(clock_.Ticks());
  SleepUntil(start, false);
  if (clock_.Ticks() >= start) ServiceRetrace(start / kTicksPerRetrace);
}

void SdlMachine::SleepOrKey(double seconds) {
  PumpEvents();
  int64_t now = clock_.Ticks();
  bool limited = seconds > 0;
  int64_t deadline = limited ? now + static_cast<int64_t>(std::llround(seconds * kTicksPerSecond)) : 0;
  while (!keys_.HasKey() && !QuitRequested()) {
    int64_t retrace = NextRetraceStart(clock_.Ticks());
    int64_t until = limited ? std::min(retrace, deadline) : retrace;
    SleepUntil(until, true);
    now = clock_.Ticks();
    if (now >= retrace) ServiceRetrace(now / kTicksPerRetrace);
    if (limited && now >= deadline) return;
  }
}

std::optional<std::string> SdlMachine::PollKey() {
  PumpEvents();
  return keys_.Pop();
}

int16_t SdlMachine::MouseReset() {
  mouse_.Reset();
  return -1;
}

MouseReading SdlMachine::MouseState() {
  PumpEvents();
  return mouse_.Reading();
}

void SdlMachine::MouseSetPosition(int16_t x, int16_t y) {
  mouse_.SetPosition(x, y);
  SDL_Window* window = video_->Window();
  // Only a pointer over our window is ours to move.
  if (SDL_GetMouseFocus() != window) return;
  MouseReading held = mouse_.Reading();
  double px = 0, py = 0;
  MouseUnitsToPixels(held.x, held.y, video_->Layout().dest, &px, &py);
  video_->PixelsToWindow(px, py, &warpX_, &warpY_);
  warped_ = true;
  SDL_WarpMouseInWindow(window, warpX_, warpY_);
}

void SdlMachine::MouseSetHorizontalRange(int16_t lo, int16_t hi) {
  mouse_.SetHorizontalRange(lo, hi);
}

void SdlMachine::MouseSetVerticalRange(int16_t lo, int16_t hi) { mouse_.SetVerticalRange(lo, hi); }

bool SdlMachine::QuitRequested() { return quit_ || QuitSignalled(); }

void SdlMachine::ServiceRetrace(int64_t retrace) {
  if (retrace == servicedRetrace_) return;
  servicedRetrace_ = retrace;
  PumpEvents();
  while (nextScreenshot_ < screenshots_.size() && screenshots_[nextScreenshot_].retrace <= retrace) {
    const Screenshot& shot = screenshots_[nextScreenshot_++];
    std::vector<uint8_t> rgb(kFrameBytes * 3);
    RenderRgb(rgb.data());
    std::string error;
    if (!WritePng(shot.path, rgb.data(), kWidth, kHeight, &error)) {
      std::fprintf(stderr, "screenshot: %s\n", error.c_str());
    }
  }
  if (titleNoteUntil_ >= 0 && clock_.Ticks() >= titleNoteUntil_) {
    titleNoteUntil_ = -1;
    SDL_SetWindowTitle(video_->Window(), video_->Title().c_str());
  }
  if (!changed_) return;
  changed_ = false;
  video_->Show(frame_, colours_, mode_ == 0x13);
}

void SdlMachine::SaveWindowPicture() {
  std::vector<uint8_t> rgb(kFrameBytes * 3, 0);  // text mode shows black
  if (mode_ == 0x13) RenderRgb(rgb.data());
  const std::string note = SaveWindowScreenshots(rgb.data(), video_->Layout());
  SDL_SetWindowTitle(video_->Window(), (video_->Title() + ": " + note).c_str());
  titleNoteUntil_ = clock_.Ticks() + 2 * kTicksPerSecond;
}

}  // namespace platform::sdl

