// The deterministic machine: the PC over a virtual clock that moves only through waits and
// sleeps, with keys from a script.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/key_script.h"
#include "platform/options.h"
#include "platform/platform.h"

namespace platform {

// The virtual clock and the scripted input: a key becomes input when the clock reaches its
// retrace, as a typed key and its scan codes.
class HeadlessBackend : public Backend {
 public:
  HeadlessBackend(double startTime, std::vector<ScriptedKey> keys);

  void Present(const uint8_t*, const uint8_t*, bool) override {}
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

class HeadlessMachine : public Machine {
 public:
  explicit HeadlessMachine(const HostOptions& options, std::vector<ScriptedKey> keys = {},
                           InputObserver observer = {});

  // For tests and tools. Enters the queue now, its raw scan codes going to the keyboard
  // vector on the way.
  void QueueKey(const ScriptedKey& key);
  // Moves the clock forward to `ticks`, taking the screenshots and scripted keys due on the way.
  void AdvanceTo(int64_t ticks) { SleepTo(ticks, false); }
};

// What a headless run starts from: the options with the start time a recorded script gives
// (unless --start-time was given), the script's keys (a replay's, or --keys'), a replay's
// record, and the recorder --record asks for.
// False, with one line in `error`, when the script cannot be read or the record file written.
struct HeadlessRun {
  HostOptions options;
  std::vector<ScriptedKey> keys;
  Machine::InputObserver observer;
};
bool PrepareHeadlessRun(const HostOptions& options, HeadlessRun* run, std::string* error);

}  // namespace platform
