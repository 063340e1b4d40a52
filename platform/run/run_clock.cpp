// The run's clock and the holding of live keys until a retrace start.
#include "platform/run/run_clock.h"

#include <algorithm>
#include <cmath>

#include "platform/machine/platform.h"

namespace platform {
namespace {

// Turns tick counts into a time of day, and holds live input in a queue that is read from the
// front as the program's clock reaches each retrace.
constexpr int64_t kHundredthsPerDay = 24 * 3600 * 100;

}  // namespace

double RunTimeOfDay(double startTime, int64_t ticks) {
  int64_t start = std::llround(startTime * 100.0);
  // The modulo wraps past midnight: from 23:59:59.99 (8639999), one hundredth more gives 0.
  int64_t hundredths = (start + ticks * 100 / kTicksPerSecond) % kHundredthsPerDay;
  return static_cast<double>(hundredths) / 100.0;
}

int64_t InputGate::RetraceFor(int64_t clockTicks, int64_t realTicks) {
  // Strictly after the clock: at the very start of retrace 5 this gives 6.
  const int64_t afterClock = clockTicks / kTicksPerRetrace + 1;
  // Rounds up, so a key is not let in before its real time.
  const int64_t atReal = realTicks <= 0 ? 0 : (realTicks + kTicksPerRetrace - 1) / kTicksPerRetrace;
  return std::max(afterClock, atReal);
}

std::optional<int64_t> InputGate::NextTicks() const {
  if (held_.empty()) return std::nullopt;
  return held_.front().first * kTicksPerRetrace;
}

bool InputGate::HasDue(int64_t clockTicks) const {
  return !held_.empty() && held_.front().first * kTicksPerRetrace <= clockTicks;
}

std::optional<InputEvent> InputGate::Take(int64_t clockTicks) {
  if (!HasDue(clockTicks)) return std::nullopt;
  InputEvent event = std::move(held_.front().second);
  held_.pop_front();
  return event;
}

}  // namespace platform
