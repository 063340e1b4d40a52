// The clock a run's program sees, the same on every machine: retraces counted from the start
// time, moved only by the program's own waits. A window paces it by the real clock, but what
// the program reads of it (the time of day, when a key comes) depends only on the retrace
// count, so a run recorded in a window replays exactly on the headless machine.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

#include "platform/machine/backend.h"

namespace platform {

// The time of day (seconds since midnight, whole hundredths) `ticks` after `startTime`.
double RunTimeOfDay(double startTime, int64_t ticks);

// Keys that arrive while the program runs, held until the program's clock reaches a retrace
// start after they came. The headless machine lets a scripted key in at the first input the
// program takes at or after the key's retrace; holding live keys to retrace starts in the same
// way means that where the program takes a key is told exactly by the retrace it is taken at.
class InputGate {
 public:
  // The retrace a key is let in at when it arrives at `realTicks` while the program's clock
  // shows `clockTicks`: the first retrace start after the clock, and not before the real time.
  static int64_t RetraceFor(int64_t clockTicks, int64_t realTicks);

  void Arrive(InputEvent event, int64_t retrace) { held_.emplace_back(retrace, std::move(event)); }
  // The tick at which the first held key is let in.
  std::optional<int64_t> NextTicks() const;
  // A held key whose retrace the clock has reached.
  bool HasDue(int64_t clockTicks) const;
  std::optional<InputEvent> Take(int64_t clockTicks);

 private:
  std::deque<std::pair<int64_t, InputEvent>> held_;  // in arrival order; retraces never decrease
};

}  // namespace platform
