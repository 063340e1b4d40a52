// The window backend: the PC's display, clock and input over SDL2.
#pragma once
#include <SDL2/SDL_events.h>

#include <cstdint>
#include <deque>
#include <memory>

#include "platform/backend.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_video.h"

namespace platform::sdl {

class SdlBackend : public Backend {
 public:
  explicit SdlBackend(std::unique_ptr<Video> video);
  ~SdlBackend() override;

  void Present(const uint8_t* frame, const uint8_t* colours, bool picture) override;
  int64_t Now() override { return clock_.Ticks(); }
  double TimeOfDay(int64_t) override { return LocalTimeOfDay(); }
  void SleepUntil(int64_t ticks, bool wakeOnInput) override;
  std::optional<InputEvent> NextEvent() override;
  bool QuitRequested() override { return quit_; }
  void MovePointer(int16_t x, int16_t y) override;

 private:
  void PumpEvents();
  void HandleEvent(const SDL_Event& event);
  void HandleOne(const SDL_Event& event);
  void OnPointer(int wx, int wy);
  void Push(InputEvent event) { events_.push_back(std::move(event)); }

  std::unique_ptr<Video> video_;
  RetraceClock clock_;
  KeyboardInput keys_;
  std::deque<InputEvent> events_;
  bool quit_ = false;
  // What was shown last, to show again when the window loses its picture.
  const uint8_t* frame_ = nullptr;
  const uint8_t* colours_ = nullptr;
  bool picture_ = false;
  bool warped_ = false;  // the next pointer event at warpX_, warpY_ is our own warp's echo
  int warpX_ = 0, warpY_ = 0;
};

}  // namespace platform::sdl
