// The window machine's event handling and its sleeps, which handle events as they arrive.
#include <SDL2/SDL.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_machine.h"

namespace platform::sdl {

void SdlMachine::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
}

void SdlMachine::OnPointer(int wx, int wy) {
  if (warped_ && wx == warpX_ && wy == warpY_) {
    // The echo of MouseSetPosition: keep the exact position it set, not the rounded one.
    warped_ = false;
    return;
  }
  warped_ = false;
  double px = 0, py = 0;
  video_->WindowToPixels(wx, wy, &px, &py);
  int x = 0, y = 0;
  PixelsToMouseUnits(px, py, video_->Layout().dest, &x, &y);
  mouse_.SetPosition(x, y);
}

void SdlMachine::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      KeyOutcome outcome = keys_.OnKey(event.key);
      for (int i = 0; i < outcome.scanCount; ++i) DeliverScanCode(*this, outcome.scanBytes[i]);
      if (outcome.toggleFullscreen) video_->ToggleFullscreen();
      if (outcome.screenshot) SaveWindowPicture();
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
      mouse_.SetButton(MouseButtonBit(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_WINDOWEVENT:
      video_->FollowRealSize();
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        video_->Redraw();
        changed_ = true;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      video_->ForgetTextures();
      changed_ = true;
      break;
    default: {
      std::vector<std::string> typed;
      pads_.OnEvent(event, &typed);
      for (std::string& key : typed) keys_.Queue(std::move(key));
      break;
    }
  }
}

void SdlMachine::SleepUntil(int64_t ticks, bool untilKey) {
  const uint64_t wake = clock_.CounterAt(ticks);
  const uint64_t frequency = clock_.Frequency();
  for (;;) {
    if (QuitRequested() || (untilKey && keys_.HasKey())) return;
    uint64_t now = SDL_GetPerformanceCounter();
    if (now >= wake) return;
    uint64_t left = wake - now;
    uint64_t leftMs = left * 1000 / frequency;
    if (leftMs >= 2) {
      // Events wake us early; the last millisecond or two is slept precisely below.
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(leftMs - 1))) {
        HandleEvent(event);
        PumpEvents();
      }
    } else {
      std::this_thread::sleep_for(std::chrono::nanoseconds(left * 1000000000 / frequency));
    }
  }
}

}  // namespace platform::sdl
