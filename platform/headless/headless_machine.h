// The deterministic machine: the PC over a virtual clock that moves only through waits and
// sleeps, with keys from a script (platform/run/scripted_run.h).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/command_line/options.h"
#include "platform/machine/platform.h"
#include "platform/run/key_script.h"

namespace platform {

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

}  // namespace platform
