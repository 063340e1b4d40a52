// The headless backend: a clock that moves only when the program waits, and scripted keys.
#include "platform/headless/headless_machine.h"

#include <algorithm>
#include <cmath>

#include "platform/machines.h"
#include "platform/quit_signal.h"
#include "platform/recorder.h"
#include "platform/run_clock.h"

namespace platform {
HeadlessBackend::HeadlessBackend(double startTime, std::vector<ScriptedKey> keys)
    : startTime_(startTime), script_(std::move(keys)) {}

double HeadlessBackend::TimeOfDay(int64_t ticks) { return RunTimeOfDay(startTime_, ticks); }

void HeadlessBackend::SleepUntil(int64_t ticks, bool wakeOnInput) {
  if (wakeOnInput && !pending_.empty()) return;
  if (wakeOnInput && nextScripted_ < script_.size()) {
    ticks = std::min(ticks, script_[nextScripted_].retrace * kTicksPerRetrace);
  }
  ticks_ = std::max(ticks_, ticks);
}

std::optional<InputEvent> HeadlessBackend::NextEvent() {
  // SIGINT or SIGTERM is input as closing a window is: a recording then ends where it came.
  if (QuitSignalled() && !signalSeen_) {
    signalSeen_ = true;
    return InputEvent::Of(InputEvent::Kind::kQuit);
  }
  if (pending_.empty()) ReleaseDueKeys();
  if (pending_.empty()) {
    if (nextScripted_ < script_.size() || endSent_) return std::nullopt;
    endSent_ = true;
    return InputEvent::Of(InputEvent::Kind::kInputEnd);
  }
  InputEvent event = std::move(pending_.front());
  pending_.pop_front();
  return event;
}

void HeadlessBackend::Push(const ScriptedKey& key) {
  if (key.quit) {
    pending_.push_back(InputEvent::Of(InputEvent::Kind::kQuit));
    return;
  }
  pending_.push_back(InputEvent::Typed(key.typed));
  auto send = [this, &key](uint8_t code) {
    if (key.extended) pending_.push_back(InputEvent::Scan(0xE0));
    pending_.push_back(InputEvent::Scan(code));
  };
  send(key.scanCode);
  send(static_cast<uint8_t>(key.scanCode | 0x80));
}

void HeadlessBackend::ReleaseDueKeys() {
  while (nextScripted_ < script_.size() && script_[nextScripted_].retrace * kTicksPerRetrace <= ticks_) {
    Push(script_[nextScripted_++]);
  }
}

HeadlessMachine::HeadlessMachine(const HostOptions& options, std::vector<ScriptedKey> keys,
                                 InputObserver observer)
    : Machine(options, std::make_unique<HeadlessBackend>(options.startTime, std::move(keys)),
              std::move(observer)) {}

void HeadlessMachine::QueueKey(const ScriptedKey& key) {
  static_cast<HeadlessBackend&>(backend()).Push(key);
  TakeInput();
}

bool PrepareHeadlessRun(const HostOptions& options, HeadlessRun* run, std::string* error) {
  run->options = options;
  if (!options.replayScript.empty() || !options.keysFile.empty()) {
    const bool replay = !options.replayScript.empty();
    KeyScript script =
        replay ? ParseKeyScript(options.replayScript, options.replayName) : LoadKeyScript(options.keysFile);
    if (!script.error.empty()) {
      if (error) *error = script.error;
      return false;
    }
    run->keys = std::move(script.keys);
    // A recorded run starts at the time it was recorded at, unless the command line says otherwise.
    if (script.startTime && !options.startTimeGiven) run->options.startTime = *script.startTime;
    // A replay plays against the record its recording started with.
    if (replay) run->options.replayRecord = script.record;
  }
  if (!options.recordFile.empty()) {
    run->observer = StartRecording(options.recordFile, run->options.startTime, error);
    if (!run->observer) return false;
  }
  return true;
}

std::unique_ptr<Machine> CreateHeadlessMachine(const HostOptions& options, std::string* error) {
  HeadlessRun run;
  if (!PrepareHeadlessRun(options, &run, error)) return nullptr;
  return std::make_unique<HeadlessMachine>(run.options, std::move(run.keys), std::move(run.observer));
}

}  // namespace platform
