// The SDL machine's clock: the emulated retrace at 70.086 Hz from the performance counter,
// and the local time of day.
#pragma once
#include <cstdint>

namespace platform::sdl {

// Counter counts to whole ticks (rounded down), and the first count at which `ticks` is reached.
int64_t TicksFromCounts(uint64_t counts, uint64_t frequency);
uint64_t CountsFromTicks(int64_t ticks, uint64_t frequency);

// The start of the first retrace after `ticks` (a retrace under way does not count).
int64_t NextRetraceStart(int64_t ticks);
// The retrace signal is up for the first 60 ticks of each period.
bool InRetraceAt(int64_t ticks);

// Seconds since midnight, truncated to hundredths.
double TimeOfDayFrom(int hours, int minutes, int seconds, int microseconds);
double LocalTimeOfDay();

class RetraceClock {
 public:
  RetraceClock();
  int64_t Ticks() const;
  // The performance counter's reading when the clock shows `ticks`.
  uint64_t CounterAt(int64_t ticks) const;
  uint64_t Frequency() const { return frequency_; }
  // From now on the clock goes on from `ticks`: time the program could not use is let go.
  void Restart(int64_t ticks);

 private:
  uint64_t start_, frequency_;
};

}  // namespace platform::sdl
