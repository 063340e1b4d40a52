// The random generator: its range, its spread, and seeding.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "host/host.h"

namespace {

std::vector<float> Draw(int n) {
  std::vector<float> out;
  for (int i = 0; i < n; ++i) out.push_back(host::Random());
  return out;
}

TEST(Random, StaysInUnitRangeAndSpreadsEvenly) {
  host::ResetHost();
  host::SeedRandom(43200.0);
  constexpr int kDraws = 100000;
  std::array<int, 10> buckets{};
  for (float r : Draw(kDraws)) {
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    // What the game makes of it: a whole number below n.
    ++buckets[static_cast<int>(r * 10.0f)];
  }
  for (int count : buckets) {
    EXPECT_GT(count, kDraws / 10 * 0.95);
    EXPECT_LT(count, kDraws / 10 * 1.05);
  }
}

TEST(Random, SameSeedSameSequenceNearbySeedsDiffer) {
  host::SeedRandom(43200.25);
  const auto first = Draw(8);
  host::Random();
  host::SeedRandom(43200.25);
  EXPECT_EQ(Draw(8), first);
  host::SeedRandom(43200.26);
  EXPECT_NE(Draw(8), first) << "timer readings a hundredth apart";
}

TEST(Random, EveryBitPatternOfTheSeedGivesAWorkingGenerator) {
  for (double seed : {0.0, -0.0, 1.0, -1.0, 1e300}) {
    host::SeedRandom(seed);
    const auto draws = Draw(4);
    EXPECT_NE(draws[0], draws[1]) << seed;
    EXPECT_NE(draws[1], draws[2]) << seed;
  }
  host::SeedRandom(0.0);
  const auto zero = Draw(4);
  host::SeedRandom(-0.0);
  EXPECT_EQ(Draw(4), zero) << "both zeros are the same seed";
}

TEST(Random, ResetHostRestartsTheFreshSequence) {
  host::ResetHost();
  const auto fresh = Draw(5);
  host::SeedRandom(7.0);
  Draw(3);
  host::ResetHost();
  EXPECT_EQ(Draw(5), fresh);
}

}  // namespace
