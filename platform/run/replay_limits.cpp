// Checking a run's keys against the limits.
#include "platform/run/replay_limits.h"

#include <algorithm>

#include "platform/machine/platform.h"

namespace platform {

static_assert(kMostRetraces == 24 * 3600 * kTicksPerSecond / kTicksPerRetrace, "a day of retraces");
// The run's clock multiplies retraces by the ticks of one and then by 100 for the time of day.
static_assert(kMostRetraces < INT64_MAX / kTicksPerRetrace / 100 / 1000, "far from the clock's overflow");

int64_t MostKeysBy(int64_t retrace) {
  return std::min(kMostKeys, kKeysBeyondPace + std::max<int64_t>(retrace, 0));
}

std::string KeyBeyondLimits(int64_t count, int64_t retrace) {
  if (retrace > kMostRetraces) {
    return "retrace " + std::to_string(retrace) + " is past a day of game time (" +
           std::to_string(kMostRetraces) + " retraces)";
  }
  if (count > kMostKeys) return "more than " + std::to_string(kMostKeys) + " keys";
  if (count > MostKeysBy(retrace)) {
    return "more keys than a person types by retrace " + std::to_string(retrace) + " (at most " +
           std::to_string(MostKeysBy(retrace)) + ")";
  }
  return "";
}

}  // namespace platform
