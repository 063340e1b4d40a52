// The window backend's event handling and its sleeps, which handle events as they arrive.
#include <SDL2/SDL.h>

#include <chrono>
#include <climits>
#include <thread>

#include "platform/quit_signal.h"
#include "platform/sdl/sdl_machine.h"
#include "platform/sdl/sdl_mouse.h"

namespace platform::sdl {

void SdlBackend::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
}

void SdlBackend::HandleEvent(const SDL_Event& event) {
  HandleOne(event);
  // Typed keys join the event stream in the order they were typed.
  while (std::optional<std::string> typed = keys_.Pop()) Push(InputEvent::Typed(std::move(*typed)));
}

void SdlBackend::HandleOne(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      Push(InputEvent::Of(InputEvent::Kind::kQuit));
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      KeyOutcome outcome = keys_.OnKey(event.key);
      for (int i = 0; i < outcome.scanCount; ++i) Push(InputEvent::Scan(outcome.scanBytes[i]));
      if (outcome.toggleFullscreen) video_->ToggleFullscreen();
      break;
    }
    case SDL_TEXTINPUT:
      keys_.OnText(event.text);
      break;
    case SDL_MOUSEMOTION:
      OnPointer(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // The position comes from motion events only, which come before any click where the
      // pointer moved; a click's own position may be the rounded echo of a warp.
      if (int16_t bit = MouseButtonBit(event.button.button)) Push(InputEvent::Button(bit, event.type == SDL_MOUSEBUTTONDOWN));
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        video_->Redraw();
        if (frame_) video_->Show(frame_, colours_, picture_);
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      video_->ForgetTextures();
      if (frame_) video_->Show(frame_, colours_, picture_);
      break;
    default:
      break;
  }
}

void SdlBackend::SleepUntil(int64_t ticks, bool wakeOnInput) {
  PumpEvents();
  // Without a time limit only input or a quit request ends the sleep.
  const bool forever = ticks == INT64_MAX;
  const uint64_t wake = forever ? UINT64_MAX : clock_.CounterAt(ticks);
  const uint64_t frequency = clock_.Frequency();
  for (;;) {
    if (quit_ || QuitSignalled() || ((wakeOnInput || forever) && !events_.empty())) return;
    uint64_t now = SDL_GetPerformanceCounter();
    if (now >= wake) return;
    uint64_t leftMs = forever ? 100 : (wake - now) * 1000 / frequency;
    if (leftMs >= 2) {
      // Events wake us early; the last millisecond or two is slept precisely below.
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(leftMs - 1))) {
        HandleEvent(event);
        PumpEvents();
      }
    } else {
      std::this_thread::sleep_for(std::chrono::nanoseconds((wake - now) * 1000000000 / frequency));
    }
  }
}

}  // namespace platform::sdl
