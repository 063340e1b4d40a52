// The random generator: its range, its spread, and seeding.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/random.h"
#include "host/reset_host.h"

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

// The first values of the fresh generator and of seeds as the timer gives them, bit for bit:
// every recording's run follows from them, so a change here would make old recordings play
// differently.
TEST(Random, TheFirstValuesArePinned) {
  struct Case {
    const char* what;
    double seed;  // NaN: the fresh generator, not seeded
    std::array<uint32_t, 8> bits;
  };
  const double kFresh = std::nan("");
  const Case cases[] = {
      {"fresh",
       kFresh,
       {0x3d583b30, 0x3ea98898, 0x3f2845f3, 0x3efadc16, 0x3f10d8d6, 0x3f1de6cf, 0x3f556640, 0x3ece97fc}},
      {"noon",
       43200.0,
       {0x3e1eed58, 0x3e92c858, 0x3dabf2a0, 0x3cd1dc40, 0x3f3f605d, 0x3f345993, 0x3eeb630c, 0x3f712bcf}},
      {"midnight",
       0.0,
       {0x3ef77968, 0x3f5e7fe4, 0x3f33c638, 0x3f6073af, 0x3efe5f3c, 0x3eddf0c0, 0x3e82124c, 0x3d4f7550}},
      {"a timer reading in hundredths",
       43215.37,
       {0x3ea41cca, 0x3d704c50, 0x3e5c0fa8, 0x3e3ff9bc, 0x3edb1f90, 0x3e015ac8, 0x3f17b1cb, 0x3f41b483}},
  };
  for (const Case& c : cases) {
    host::ResetHost();
    if (!std::isnan(c.seed)) host::SeedRandom(c.seed);
    std::array<uint32_t, 8> bits{};
    for (uint32_t& b : bits) {
      const float r = host::Random();
      std::memcpy(&b, &r, sizeof b);
    }
    EXPECT_EQ(bits, c.bits) << c.what;
  }
}

}  // namespace
