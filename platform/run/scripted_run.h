// A run driven by a key script: the virtual clock that moves only through the program's waits
// and sleeps, with the script's keys as input, and what such a run starts from. The headless
// machine runs on it, and so do the replay viewers of the window and the page, which only show
// the run, so that a replay is the headless run exactly wherever it is watched.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/command_line/options.h"
#include "platform/machine/backend.h"
#include "platform/machine/platform.h"
#include "platform/run/key_script.h"

namespace platform {

// The virtual clock and the scripted input: a key becomes input when the clock reaches its
// retrace, as a typed key and its scan codes.
class ScriptedBackend : public Backend {
 public:
  ScriptedBackend(double startTime, std::vector<ScriptedKey> keys);

  void Present(const uint8_t*, const uint8_t*, bool, const FrameChanges&) override {}
  int64_t Now() override { return ticks_; }
  double TimeOfDay(int64_t ticks) override;
  void SleepUntil(int64_t ticks, bool wakeOnInput) override;
  std::optional<InputEvent> NextEvent() override;
  bool QuitRequested() override { return false; }
  void MovePointer(int16_t, int16_t) override {}

  // Makes `key` input now, ahead of the script.
  void Push(const ScriptedKey& key);

 private:
  void ReleaseDueKeys();

  double startTime_;
  std::vector<ScriptedKey> script_;
  size_t nextScripted_ = 0;
  std::deque<InputEvent> pending_;
  bool endSent_ = false;
  bool signalSeen_ = false;
  int64_t ticks_ = 0;
};

// What a scripted run starts from: the options with the start time a recorded script gives
// (unless --start-time was given), the script's keys (a replay's, or --keys'), a replay's
// record, and the recorder --record asks for.
// False, with one line in `error`, when the script cannot be read or the record file written.
struct ScriptedRun {
  HostOptions options;
  std::vector<ScriptedKey> keys;
  Machine::InputObserver observer;
};
bool PrepareScriptedRun(const HostOptions& options, ScriptedRun* run, std::string* error);

}  // namespace platform
