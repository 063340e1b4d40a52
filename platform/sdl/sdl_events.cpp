// The window backend's event handling and its sleeps, which handle events as they arrive.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>
#include <vector>

#include "platform/machine/platform.h"
#include "platform/run/quit_signal.h"
#include "platform/sdl/sdl_machine.h"
#include "platform/window/mouse.h"

namespace platform::sdl {

namespace {

// Further behind the real clock than this, the program's clock goes on from where it is.
constexpr int64_t kMostBehindTicks = kTicksPerSecond / 4;

}  // namespace

void SdlBackend::PumpEvents(bool fromDevices) {
  NoteArrival();
  // A signal ends the run at once; it is passed on as input only so that a recording notes where.
  if (QuitSignalled() && !signalSeen_) {
    signalSeen_ = true;
    events_.push_back(InputEvent::Of(InputEvent::Kind::kQuit));
  }
  if (DisplayGone()) return;
  // Keys are let in only at retrace starts, so asking the X server and the devices again at
  // the same clock gains nothing but the pointer's latest moves, which a millisecond's wait
  // does not hurt. On X the sleeps see the X server's input come and ask for it then; the
  // rest (a controller plugged in) is asked for a few times a second. What is in SDL's queue
  // already is taken every time.
  const uint64_t now = SDL_GetPerformanceCounter();
  const bool due = SleepsOnX() ? now - pumpedAt_ >= clock_.Frequency() / 10
                               : ticks_ != pumpedTicks_ || now - pumpedAt_ >= clock_.Frequency() / 1000;
  if (fromDevices || due) {
    pumpedTicks_ = ticks_;
    pumpedAt_ = now;
    SDL_PumpEvents();
  }
  SDL_Event event;
  while (!DisplayGone() && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
    HandleEvent(event);
  if (!DisplayGone()) RestoreTitleWhenDue();
}

void SdlBackend::HandleEvent(const SDL_Event& event) {
  HandleOne(event);
  // Typed keys join the event stream in the order they were typed.
  while (std::optional<std::string> typed = keys_.Pop()) Push(InputEvent::Typed(std::move(*typed)));
}

void SdlBackend::HandleOne(const SDL_Event& event) {
  if (outsideKeys_.Drop(event)) return;
  switch (event.type) {
    case SDL_QUIT:
      // Held like a key, so that a replay ends the run at the same point.
      Push(InputEvent::Of(InputEvent::Kind::kQuit));
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      window::KeyOutcome outcome = keys_.OnKey(event.key);
      for (int i = 0; i < outcome.scanCount; ++i) Push(InputEvent::Scan(outcome.scanBytes[i]));
      if (outcome.toggleFullscreen) video_->ToggleFullscreen();
      if (outcome.screenshot) SaveWindowPicture();
      break;
    }
    case SDL_TEXTINPUT: keys_.OnText(event.text); break;
    case SDL_MOUSEMOTION: OnPointer(event.motion.x, event.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // The position comes from motion events only, which come before any click where the
      // pointer moved; a click's own position may be the rounded echo of a warp.
      if (int16_t bit = window::MouseButtonBit(event.button.button))
        Push(InputEvent::Button(bit, event.type == SDL_MOUSEBUTTONDOWN));
      break;
    case SDL_WINDOWEVENT:
      video_->FollowRealSize();
      // Back on the screen (shown, restored), a window may have missed pictures while it was
      // off it, which it was not drawn for.
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
          event.window.event == SDL_WINDOWEVENT_RESTORED) {
        video_->Redraw();
        if (frame_) video_->Show(frame_, colours_, picture_);
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      video_->ForgetTextures();
      if (frame_) video_->Show(frame_, colours_, picture_);
      break;
    default: {
      std::vector<std::string> typed;
      pads_.OnEvent(event, &typed);
      for (std::string& key : typed) keys_.Queue(std::move(key));
      break;
    }
  }
}

void SdlBackend::SleepUntil(int64_t ticks, bool wakeOnInput) {
  PumpEvents();
  // Without a time limit only input or a quit request ends the sleep.
  const bool wake = wakeOnInput || ticks == INT64_MAX;
  const uint64_t frequency = clock_.Frequency();
  for (;;) {
    if (quit_ || QuitSignalled()) {
      // The program's clock still reaches the time asked for, with no wait: the run is ending.
      if (displayGone_ && ticks != INT64_MAX) ticks_ = std::max(ticks_, ticks);
      return;
    }
    if (wake && (!events_.empty() || keysHeld_.HasDue(ticks_))) return;
    // A key on its way ends the sleep at its retrace, as a scripted key ends a headless one.
    int64_t target = ticks;
    if (std::optional<int64_t> key = keysHeld_.NextTicks(); wake && key) target = std::min(target, *key);
    const uint64_t until = target == INT64_MAX ? UINT64_MAX : clock_.CounterAt(target);
    const uint64_t now = SDL_GetPerformanceCounter();
    if (now >= until) {
      ticks_ = std::max(ticks_, target);
      break;
    }
    if (SleepsOnX()) {
      // One wake-up: at the moment itself, or when the X server has input. Waits are cut
      // into tenths of a second so that a controller plugged in meanwhile is noticed.
      const uint64_t left = std::min<uint64_t>(until - now, frequency / 10);
      const bool input = x11Wait_->Sleep(static_cast<int64_t>(left * 1000000000 / frequency));
      const uint64_t woke = SDL_GetPerformanceCounter();
      // The counter and the sleep's clock may part by microseconds; that near is there.
      if (!input && until != UINT64_MAX && woke + frequency / 10000 >= until) {
        ticks_ = std::max(ticks_, target);
        break;
      }
      PumpEvents(input);
      continue;
    }
    uint64_t leftMs = until == UINT64_MAX ? 100 : (until - now) * 1000 / frequency;
    if (leftMs >= 2) {
      // Events wake us early; the last millisecond or two is slept precisely below.
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(std::min<uint64_t>(leftMs - 1, INT_MAX)))) {
        NoteArrival();
        HandleEvent(event);
        PumpEvents(true);
      }
    } else {
      std::this_thread::sleep_for(std::chrono::nanoseconds((until - now) * 1000000000 / frequency));
    }
  }
  KeepUp();
}

void SdlBackend::KeepUp() {
  // Every retrace the program waits for still comes, so a run stays the same; only the
  // moments are later than the real clock's, as a stopped or starved process needs.
  if (clock_.Ticks() - ticks_ > kMostBehindTicks) clock_.Restart(ticks_);
}

}  // namespace platform::sdl
