// The headless machine: the PC over the scripted clock, with nothing to show.
#include "platform/headless/headless_machine.h"

#include "platform/run/scripted_run.h"
#include "platform/select/machines.h"

namespace platform {
// Runs the shared PC model over a ScriptedBackend, which is given the start time and the scripted
// keys, and lets callers push further keys later.
HeadlessMachine::HeadlessMachine(const HostOptions& options, std::vector<ScriptedKey> keys,
                                 InputObserver observer)
    : Machine(options, std::make_unique<ScriptedBackend>(options.startTime, std::move(keys)),
              std::move(observer)) {}

void HeadlessMachine::QueueKey(const ScriptedKey& key) {
  // The cast holds because the constructor installs no other kind of backend.
  static_cast<ScriptedBackend&>(backend()).Push(key);
  TakeInput();
}

std::unique_ptr<Machine> CreateHeadlessMachine(const HostOptions& options, std::string* error) {
  ScriptedRun run;
  if (!PrepareScriptedRun(options, &run, error)) return nullptr;
  // The machine is built from the prepared run's options, not the caller's.
  return std::make_unique<HeadlessMachine>(run.options, std::move(run.keys), std::move(run.observer));
}

}  // namespace platform
