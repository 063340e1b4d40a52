// Live keys held to a retrace start: the retrace a key is let in at, and the order they come in.
#include <gtest/gtest.h>

#include "platform/machine/platform.h"
#include "platform/run/run_clock.h"

namespace platform {
namespace {

TEST(InputGate, AKeyIsLetInAtARetraceStartAfterTheProgramsClockAndNotBeforeTheRealOne) {
  struct Case {
    int64_t clock, real, retrace;
  } cases[] = {
      {0, 0, 1},        // at the very start: the first retrace after it
      {5000, 5000, 6},  // at a retrace start the program has already reached: the next one
      {5999, 5100, 6},
      {5000, 5001, 6},  // the real clock a little ahead, as between two waits
      {5000, 7000, 7},  // the real clock far ahead (a wait for a key): no earlier than it
      {5000, 7001, 8},
      {7000, 5000, 8},  // a clock the real one has not caught up with (not expected): after the clock
  };
  for (const Case& c : cases)
    EXPECT_EQ(InputGate::RetraceFor(c.clock, c.real), c.retrace) << c.clock << " " << c.real;
}

TEST(InputGate, KeysComeOutInTheirOrderOnceTheClockReachesTheirRetrace) {
  InputGate gate;
  EXPECT_EQ(gate.NextTicks(), std::nullopt);
  EXPECT_FALSE(gate.HasDue(INT64_MAX));
  gate.Arrive(InputEvent::Typed("a"), 3);
  gate.Arrive(InputEvent::Scan(0x1E), 3);
  gate.Arrive(InputEvent::Typed("b"), 5);
  EXPECT_EQ(gate.NextTicks(), 3 * kTicksPerRetrace);
  EXPECT_FALSE(gate.HasDue(2999));
  EXPECT_EQ(gate.Take(2999), std::nullopt);
  ASSERT_TRUE(gate.HasDue(3000));
  EXPECT_EQ(gate.Take(4999)->typed, "a");
  EXPECT_EQ(gate.Take(4999)->scanByte, 0x1E);
  EXPECT_EQ(gate.Take(4999), std::nullopt);
  EXPECT_EQ(gate.NextTicks(), 5 * kTicksPerRetrace);
  EXPECT_EQ(gate.Take(5000)->typed, "b");
  EXPECT_EQ(gate.NextTicks(), std::nullopt);
}

}  // namespace
}  // namespace platform
