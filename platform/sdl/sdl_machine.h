// The window machine: the display, keyboard, clock and mouse of the platform over SDL2.
#pragma once
#include <SDL2/SDL_events.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/options.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_mouse.h"
#include "platform/sdl/sdl_video.h"

namespace platform::sdl {

class SdlMachine : public Machine {
 public:
  SdlMachine(const HostOptions& options, std::unique_ptr<Video> video);
  ~SdlMachine() override;

  void SetMode(uint16_t ax) override;
  uint16_t Mode() const override { return mode_; }
  void WriteFrame(const uint8_t* frame) override;
  void WriteColours(const uint8_t* rgb) override;
  void ReadColours(uint8_t* rgb) override;
  bool InRetrace() override;
  void WaitRetraceStart() override;
  int64_t Ticks() override { return clock_.Ticks(); }
  double TimeOfDay() override { return LocalTimeOfDay(); }
  void SleepOrKey(double seconds) override;
  std::optional<std::string> PollKey() override;
  uint32_t KeyboardVector() override { return keyboardVector_; }
  void SetKeyboardVector(uint32_t farAddress) override { keyboardVector_ = farAddress; }
  int16_t MouseReset() override;
  MouseReading MouseState() override;
  void MouseSetPosition(int16_t x, int16_t y) override;
  void MouseSetHorizontalRange(int16_t lo, int16_t hi) override;
  void MouseSetVerticalRange(int16_t lo, int16_t hi) override;
  bool QuitRequested() override;

 private:
  void PumpEvents();
  void HandleEvent(const SDL_Event& event);
  void OnPointer(int wx, int wy);
  // Sleeps until the clock reaches `ticks`, handling events as they come; stops early on a
  // quit request, or on a queued key when `untilKey`.
  void SleepUntil(int64_t ticks, bool untilKey);
  // Once per retrace period: screenshots that are due, and the picture if it changed.
  void ServiceRetrace(int64_t retrace);
  // F12: saves what the window shows and says where in the title bar for two seconds.
  void SaveWindowPicture();

  std::unique_ptr<Video> video_;
  RetraceClock clock_;
  KeyboardInput keys_;
  Gamepads pads_;
  MouseDriver mouse_;
  uint16_t mode_ = 3;
  uint32_t keyboardVector_ = kBiosKeyboardVector;
  bool quit_ = false;
  bool changed_ = true;  // the window needs drawing at the next retrace
  int64_t servicedRetrace_ = -1;
  std::vector<Screenshot> screenshots_;
  size_t nextScreenshot_ = 0;
  int64_t titleNoteUntil_ = -1;  // the ticks at which the title bar shows the title again
  bool warped_ = false;  // the next pointer event at warpX_, warpY_ is our own warp's echo
  int warpX_ = 0, warpY_ = 0;
};

}  // namespace platform::sdl
