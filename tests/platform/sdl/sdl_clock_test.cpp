// Counter readings to retrace ticks and back, retrace edges, and the time of day.
#include "platform/sdl/sdl_clock.h"

#include <gtest/gtest.h>

#include "platform/machine/platform.h"

namespace platform::sdl {
namespace {

constexpr uint64_t kFrequencies[] = {1000000000, 1000000, 3579545, 1000};

TEST(SdlClock, CountsToTicks) {
  for (uint64_t f : kFrequencies) {
    SCOPED_TRACE(f);
    EXPECT_EQ(TicksFromCounts(0, f), 0);
    EXPECT_EQ(TicksFromCounts(f, f), kTicksPerSecond);
    // One count short of 10 s is short of 10 s in ticks, by one tick or (coarse counters) more.
    int64_t shortOf = TicksFromCounts(f * 10 - 1, f);
    EXPECT_LT(shortOf, 10 * kTicksPerSecond);
    EXPECT_GE(shortOf, 10 * kTicksPerSecond - kTicksPerSecond / static_cast<int64_t>(f) - 1);
    // A year of running must not overflow.
    const uint64_t year = 365ull * 86400;
    EXPECT_EQ(TicksFromCounts(f * year, f), static_cast<int64_t>(year) * kTicksPerSecond);
  }
}

// The count a wait sleeps to must be the first at which the clock shows the tick waited for.
TEST(SdlClock, CountsFromTicksIsTheFirstCountReachingThem) {
  for (uint64_t f : kFrequencies) {
    for (int64_t t : {int64_t{1}, int64_t{59}, int64_t{1000}, int64_t{70085}, int64_t{70086},
                      int64_t{123456789}, kTicksPerSecond * 86400 * 400 + 999}) {
      uint64_t c = CountsFromTicks(t, f);
      ASSERT_GE(TicksFromCounts(c, f), t) << f << " " << t;
      ASSERT_LT(TicksFromCounts(c - 1, f), t) << f << " " << t;
    }
  }
  EXPECT_EQ(CountsFromTicks(0, 1000000), 0u);
}

TEST(SdlClock, RetraceEdges) {
  struct Case {
    int64_t ticks, next;
    bool inRetrace;
  } cases[] = {{0, 1000, true},    {59, 1000, true},    {60, 1000, false},
               {999, 1000, false}, {1000, 2000, true},  // a retrace under way is skipped
               {1059, 2000, true}, {1060, 2000, false}, {70086000, 70087000, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(NextRetraceStart(c.ticks), c.next) << c.ticks;
    EXPECT_EQ(InRetraceAt(c.ticks), c.inRetrace) << c.ticks;
  }
}

TEST(SdlClock, TimeOfDayIsTruncatedToHundredths) {
  EXPECT_DOUBLE_EQ(TimeOfDayFrom(0, 0, 0, 0), 0.0);
  EXPECT_DOUBLE_EQ(TimeOfDayFrom(0, 0, 1, 9999), 1.0);
  EXPECT_DOUBLE_EQ(TimeOfDayFrom(12, 34, 56, 789999), 45296.78);
  EXPECT_DOUBLE_EQ(TimeOfDayFrom(23, 59, 59, 999999), 86399.99);
  double now = LocalTimeOfDay();
  EXPECT_GE(now, 0.0);
  EXPECT_LT(now, 86401.0);
  EXPECT_DOUBLE_EQ(now * 100, static_cast<double>(static_cast<int64_t>(now * 100 + 0.5)));
}

}  // namespace
}  // namespace platform::sdl
