// The window backend: the PC's display, clock and input over SDL2.
#pragma once
#include <SDL2/SDL_events.h>

#include <cstdint>
#include <deque>
#include <memory>

#include "platform/machine/backend.h"
#include "platform/run/run_clock.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_outside_keys.h"
#include "platform/sdl/sdl_video.h"
#include "platform/sdl/sdl_x11_wait.h"
#include "platform/window/sdl_input.h"

namespace platform::sdl {

// The program's clock counts retraces as the headless machine's does, moved only by its waits;
// the real clock only paces those waits. Keys are held to the next retrace start, so a run is
// decided by the retraces its keys came at, whatever the moments the system ran the program.
class SdlBackend : public Backend {
 public:
  SdlBackend(std::unique_ptr<Video> video, double startTime);
  ~SdlBackend() override;

  void Present(const uint8_t* frame, const uint8_t* colours, bool picture,
               const FrameChanges& changed) override;
  int64_t Now() override { return ticks_; }
  double TimeOfDay(int64_t ticks) override { return RunTimeOfDay(startTime_, ticks); }
  void SleepUntil(int64_t ticks, bool wakeOnInput) override;
  std::optional<InputEvent> NextEvent() override;
  bool QuitRequested() override { return quit_; }
  void MovePointer(int16_t x, int16_t y) override;
  void ShowStatus(const std::string& status) override;
  void ShowMark(const std::string& mark) override;
  void CheckDisplay() override;
  const Video& video() const { return *video_; }

 private:
  // Takes the events in SDL's queue, after SDL has read the X server and the devices when that
  // is due (`fromDevices`: whatever the time). A program takes input many times a retrace,
  // and each read of the devices costs system calls.
  void PumpEvents(bool fromDevices = false);
  // True when sleeps wait on the X connection itself (no controller open: SDL reads those
  // only when its queue is pumped).
  bool SleepsOnX() const { return x11Wait_ && !pads_.AnyOpen(); }
  void HandleEvent(const SDL_Event& event);
  void HandleOne(const SDL_Event& event);
  void OnPointer(int wx, int wy);
  void Push(InputEvent event);
  // Input from here on is let in at the retrace this gives.
  void NoteArrival() { arrival_ = InputGate::RetraceFor(ticks_, clock_.Ticks()); }
  // Whether the connection to the display is gone; the first time, the run is asked to end.
  // Once it is, nothing here calls the display again.
  bool DisplayGone();
  // A program that falls far behind the real clock is not made to race to catch up.
  void KeepUp();
  // F12: saves what the window shows and says where in the title bar for two seconds.
  void SaveWindowPicture();
  // The title bar shows the program's title again once a note's two seconds are over.
  void RestoreTitleWhenDue();
  // The program's title, with its status after it: "Gift Relay (paused)".
  std::string TitleWithStatus() const;

  std::unique_ptr<Video> video_;
  RetraceClock clock_;  // real time, pacing the program's clock
  double startTime_;
  int64_t ticks_ = 0;   // the program's clock
  InputGate keysHeld_;  // typed keys and scan codes, until their retrace
  int64_t arrival_ = 1;
  window::KeyboardInput keys_;
  OutsideKeys outsideKeys_;
  Gamepads pads_;
  std::deque<InputEvent> events_;     // the rest, taken as it comes
  std::unique_ptr<X11Wait> x11Wait_;  // null off X: SDL's own wait is used
  int64_t pumpedTicks_ = -1;          // the program's clock and the counter at the last read
  uint64_t pumpedAt_ = 0;
  bool quit_ = false;  // the window was closed, and the program has taken that in
  bool signalSeen_ = false;
  bool displayGone_ = false;
  // What was shown last, to show again when the window loses its picture.
  const uint8_t* frame_ = nullptr;
  const uint8_t* colours_ = nullptr;
  bool picture_ = false;
  int64_t titleNoteUntil_ = -1;  // the ticks at which the title bar shows the title again
  std::string status_;
  bool warped_ = false;  // the next pointer event at warpX_, warpY_ is our own warp's echo
  int warpX_ = 0, warpY_ = 0;
};

}  // namespace platform::sdl
