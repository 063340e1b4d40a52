// Watching a recording in the window. The program runs on the headless machine's clock and
// script, so the run is exactly the headless replay's; the window only shows it, paced by the
// real clock at the speed the watcher picks. The keyboard and pads steer the replay, never the
// program: Space (or a pad's Start) pauses and resumes, 1 2 4 8 set the speed, Escape (or a
// pad's B or Back) and closing the window end it. What comes before the program's first game
// is run without being shown, unless the replay is shown from the start.
#pragma once
#include <SDL2/SDL_events.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/machine/backend.h"
#include "platform/run/scripted_run.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_outside_keys.h"
#include "platform/sdl/sdl_video.h"

namespace platform::sdl {

// What the title bar says of a replay: "Gift Relay: replay at 2x, paused".
std::string ReplayTitle(const std::string& program, int speed, bool paused);

class ReplayBackend : public Backend {
 public:
  ReplayBackend(std::unique_ptr<Video> video, double startTime, std::vector<ScriptedKey> keys, int speed);
  ~ReplayBackend() override;

  void Present(const uint8_t* frame, const uint8_t* colours, bool picture, const FrameChanges&) override;
  int64_t Now() override { return run_.Now(); }
  double TimeOfDay(int64_t ticks) override { return run_.TimeOfDay(ticks); }
  void SleepUntil(int64_t ticks, bool wakeOnInput) override;
  std::optional<InputEvent> NextEvent() override { return run_.NextEvent(); }
  bool QuitRequested() override { return ended_; }
  void MovePointer(int16_t, int16_t) override {}
  void StartShowing() override;
  void CheckDisplay() override;
  void ShowMark(const std::string& mark) override;

  int Speed() const { return speed_; }
  bool Paused() const { return paused_; }

 private:
  void PumpEvents();
  void Steer(const SDL_Event& event);
  void SteerBy(const SDL_Event& event);
  void SetSpeed(int speed);
  void ShowTitle();
  // From now on the real clock paces the program's clock from where it is.
  void Rebase();
  void ShowLatest();
  // The window's mark: the replay's speed and keys for a few seconds after it starts and after
  // any key, and while it is paused; otherwise the program's own.
  void UpdateMark();
  // Whether the window's display is gone; the first time, the replay is ended. Once it is,
  // nothing here calls the display again.
  bool DisplayGone();

  std::unique_ptr<Video> video_;
  ScriptedBackend run_;
  Gamepads pads_;
  OutsideKeys outsideKeys_;
  int speed_;
  bool paused_ = false, ended_ = false, showing_ = false, displayGone_ = false;
  uint64_t baseCounter_ = 0;
  int64_t baseTicks_ = 0;
  uint64_t lastShown_ = 0;
  bool unshown_ = false;  // a frame came that the window has not shown yet
  const uint8_t* frame_ = nullptr;
  const uint8_t* colours_ = nullptr;
  bool picture_ = false;
  std::string programMark_;
  uint64_t replayMarkUntil_ = 0;  // the counter's reading at which the replay's mark goes
};

// The replay's mark: "Replay at 2x" (", paused") and the keys that steer it.
std::string ReplayMark(int speed, bool paused);

}  // namespace platform::sdl
