// The scripted clock: it moves only when the program waits, and the script's keys come at
// their retraces.
#include "platform/run/scripted_run.h"

#include <algorithm>
#include <cmath>

#include "platform/run/quit_signal.h"
#include "platform/run/recorder.h"
#include "platform/run/run_clock.h"

namespace platform {
ScriptedBackend::ScriptedBackend(double startTime, std::vector<ScriptedKey> keys)
    : startTime_(startTime), script_(std::move(keys)) {}

double ScriptedBackend::TimeOfDay(int64_t ticks) { return RunTimeOfDay(startTime_, ticks); }

void ScriptedBackend::SleepUntil(int64_t ticks, bool wakeOnInput) {
  if (wakeOnInput && !pending_.empty()) return;
  if (wakeOnInput && nextScripted_ < script_.size()) {
    ticks = std::min(ticks, script_[nextScripted_].retrace * kTicksPerRetrace);
  }
  ticks_ = std::max(ticks_, ticks);
}

std::optional<InputEvent> ScriptedBackend::NextEvent() {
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

void ScriptedBackend::Push(const ScriptedKey& key) {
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

void ScriptedBackend::ReleaseDueKeys() {
  while (nextScripted_ < script_.size() && script_[nextScripted_].retrace * kTicksPerRetrace <= ticks_) {
    Push(script_[nextScripted_++]);
  }
}

bool PrepareScriptedRun(const HostOptions& options, ScriptedRun* run, std::string* error) {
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

}  // namespace platform
