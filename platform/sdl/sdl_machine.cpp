// The window backend's display, and the pointer in both directions.
#include "platform/sdl/sdl_machine.h"

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "platform/machine/platform.h"
#include "platform/sdl/sdl_screenshot.h"
#include "platform/sdl/sdl_x11.h"
#include "platform/window/mouse.h"

namespace platform::sdl {

SdlBackend::SdlBackend(std::unique_ptr<Video> video, double startTime)
    : video_(std::move(video)), startTime_(startTime), x11Wait_(X11Wait::For(video_->Window())) {
  SDL_StartTextInput();
  OutsideKeys::Watch();
  pads_.Start();
}

SdlBackend::~SdlBackend() {
  // Nothing here calls a display that is gone (see CloseVideo).
  if (!DisplayGone()) {
    X11EndAtOnceOnLoss(true);
    SDL_StopTextInput();
    pads_.Stop();
  }
  CloseVideo(std::move(video_));
}

bool SdlBackend::DisplayGone() {
  if (displayGone_) return true;
  const std::string loss = X11Loss();
  if (loss.empty()) return false;
  displayGone_ = true;
  quit_ = true;
  // Passed on as input, so that a recording ends where the run did.
  events_.push_back(InputEvent::Of(InputEvent::Kind::kQuit));
  NoteDisplayLoss(loss);
  return true;
}

void SdlBackend::ShowMark(const std::string& mark) {
  if (DisplayGone()) return;
  video_->SetMark(window::MarkLinesOf(mark));
  // A paused program presents nothing new: the mark is drawn now.
  if (frame_) video_->Show(frame_, colours_, picture_);
  DisplayGone();
}

void SdlBackend::CheckDisplay() {
  if (!DisplayGone()) X11Ask(video_->Window());
  DisplayGone();
}

void SdlBackend::Present(const uint8_t* frame, const uint8_t* colours, bool picture,
                         const FrameChanges& changed) {
  if (DisplayGone()) return;
  // The window opens only with the picture mode, so a start that fails before it shows nothing.
  if (picture && !picture_) video_->Reveal();
  frame_ = frame;
  colours_ = colours;
  picture_ = picture;
  video_->Show(frame, colours, picture, &changed);
  DisplayGone();
}

std::optional<InputEvent> SdlBackend::NextEvent() {
  PumpEvents();
  if (events_.empty()) {
    std::optional<InputEvent> held = keysHeld_.Take(ticks_);
    if (held && held->kind == InputEvent::Kind::kQuit) quit_ = true;
    return held;
  }
  InputEvent event = std::move(events_.front());
  events_.pop_front();
  return event;
}

void SdlBackend::Push(InputEvent event) {
  // The keys and the closing of the window decide a run; the pointer and buttons need not wait.
  if (event.kind == InputEvent::Kind::kTyped || event.kind == InputEvent::Kind::kScanCode ||
      event.kind == InputEvent::Kind::kQuit) {
    keysHeld_.Arrive(std::move(event), arrival_);
  } else {
    events_.push_back(std::move(event));
  }
}

void SdlBackend::MovePointer(int16_t x, int16_t y) {
  if (DisplayGone()) return;
  SDL_Window* window = video_->Window();
  // Only a pointer over our window is ours to move.
  if (SDL_GetMouseFocus() != window) return;
  double px = 0, py = 0;
  window::MouseUnitsToPixels(x, y, video_->Layout().dest, &px, &py);
  video_->PixelsToWindow(px, py, &warpX_, &warpY_);
  warped_ = true;
  SDL_WarpMouseInWindow(window, warpX_, warpY_);
}

void SdlBackend::OnPointer(int wx, int wy) {
  if (warped_ && wx == warpX_ && wy == warpY_) {
    // The echo of MouseSetPosition: keep the exact position it set, not the rounded one.
    warped_ = false;
    return;
  }
  warped_ = false;
  double px = 0, py = 0;
  video_->WindowToPixels(wx, wy, &px, &py);
  int x = 0, y = 0;
  window::PixelsToMouseUnits(px, py, video_->Layout().dest, &x, &y);
  Push(InputEvent::Pointer(static_cast<int16_t>(x), static_cast<int16_t>(y)));
}

void SdlBackend::SaveWindowPicture() {
  std::vector<uint8_t> rgb(kFrameBytes * 3, 0);  // before the first picture, black
  if (frame_) RenderRgb(frame_, colours_, picture_, rgb.data());
  const std::string note = SaveWindowScreenshots(rgb.data(), video_->Layout());
  SDL_SetWindowTitle(video_->Window(), (video_->Title() + ": " + note).c_str());
  titleNoteUntil_ = ticks_ + 2 * kTicksPerSecond;
}

void SdlBackend::RestoreTitleWhenDue() {
  if (titleNoteUntil_ < 0 || ticks_ < titleNoteUntil_) return;
  titleNoteUntil_ = -1;
  SDL_SetWindowTitle(video_->Window(), TitleWithStatus().c_str());
}

std::string SdlBackend::TitleWithStatus() const {
  return status_.empty() ? video_->Title() : video_->Title() + " (" + status_ + ")";
}

void SdlBackend::ShowStatus(const std::string& status) {
  status_ = status;
  if (DisplayGone()) return;
  // A screenshot's note keeps the title bar until its time is up; the status follows it then.
  if (titleNoteUntil_ < 0) SDL_SetWindowTitle(video_->Window(), TitleWithStatus().c_str());
}

}  // namespace platform::sdl
