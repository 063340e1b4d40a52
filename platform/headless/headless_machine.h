// The deterministic machine: a virtual clock that moves only through waits and sleeps,
// keys from a script, screenshots at chosen retraces, and limits so that no run can hang.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/key_script.h"
#include "platform/options.h"
#include "platform/platform.h"

namespace platform {

class HeadlessMachine : public Machine {
 public:
  explicit HeadlessMachine(const HostOptions& options, std::vector<ScriptedKey> keys = {});

  void SetMode(uint16_t ax) override;
  uint16_t Mode() const override { return mode_; }
  void WriteFrame(const uint8_t* frame) override;
  void WriteColours(const uint8_t* rgb) override;
  void ReadColours(uint8_t* rgb) override;
  bool InRetrace() override;
  void WaitRetraceStart() override;
  int64_t Ticks() override { return ticks_; }
  double TimeOfDay() override;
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

  // For tests and tools.
  void RequestQuit() { quitRequested_ = true; }
  // Enters the queue now, its raw scan codes going to the keyboard vector on the way.
  void QueueKey(const ScriptedKey& key);
  const uint8_t* Frame() const { return frame_; }
  const uint8_t* Colours() const { return colours_; }
  int64_t Retraces() const { return ticks_ / kTicksPerRetrace; }
  int FramesWritten() const { return framesWritten_; }
  int ColourWrites() const { return colourWrites_; }
  int ModeSets() const { return modeSets_; }
  // Moves the clock forward to `ticks`, taking the screenshots and scripted keys due on the way.
  void AdvanceTo(int64_t ticks);

 private:
  void TakeDueScreenshots(int64_t uptoTicks);
  void ReleaseDueKeys();

  HostOptions options_;
  std::vector<ScriptedKey> script_;
  size_t nextScripted_ = 0;
  std::deque<ScriptedKey> queue_;
  size_t nextScreenshot_ = 0;
  std::vector<Screenshot> screenshots_;
  int64_t ticks_ = 0;
  uint16_t mode_ = 3;
  uint32_t keyboardVector_ = kBiosKeyboardVector;
  bool quitRequested_ = false;
  int framesWritten_ = 0, colourWrites_ = 0, modeSets_ = 0;
  MouseReading mouse_{320, 100, 0};
  int16_t mouseXMin_ = 0, mouseXMax_ = 639, mouseYMin_ = 0, mouseYMax_ = 199;
};

}  // namespace platform
