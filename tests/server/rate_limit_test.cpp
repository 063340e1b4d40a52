// The limit of submissions a minute per address, on a clock the test moves: a minute's share
// at once, then one more each 60/N seconds, each address on its own.
#include "server/rate_limit.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(RateLimitTest, AMinutesShareAtOnceThenAsTheBucketRefills) {
  server::RateLimit limit(10);
  const auto start = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(limit.Allow("10.0.0.1", start)) << i;
  EXPECT_FALSE(limit.Allow("10.0.0.1", start));
  EXPECT_EQ(limit.RetryAfterSeconds("10.0.0.1", start), 6);
  // Another address has its own share.
  EXPECT_TRUE(limit.Allow("10.0.0.2", start));
  // One more every six seconds, not before.
  EXPECT_FALSE(limit.Allow("10.0.0.1", start + milliseconds(5900)));
  EXPECT_TRUE(limit.Allow("10.0.0.1", start + milliseconds(6000)));
  EXPECT_FALSE(limit.Allow("10.0.0.1", start + milliseconds(6100)));
  // A long pause gives back a minute's share, never more.
  const auto later = start + std::chrono::hours(2);
  int allowed = 0;
  while (limit.Allow("10.0.0.1", later)) ++allowed;
  EXPECT_EQ(allowed, 10);
}

TEST(RateLimitTest, NoLimitTakesEverything) {
  server::RateLimit limit(0);
  const auto now = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) EXPECT_TRUE(limit.Allow("10.0.0.1", now));
}

std::string Address(int group, int i) {
  return "10." + std::to_string(group) + "." + std::to_string(i / 256) + "." + std::to_string(i % 256);
}

TEST(RateLimitTest, MemoryFollowsTheAddressesOfTheLastMinutes) {
  server::RateLimit limit(10);
  const auto start = std::chrono::steady_clock::time_point() + std::chrono::hours(1);
  for (int i = 0; i < 20000; ++i) limit.Allow(Address(1, i), start);
  // One that used its share is held to it, whatever the others do.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(limit.Allow("10.9.9.9", start));
  EXPECT_EQ(limit.Addresses(), 20001u);
  // Minutes on, the first 20,000 have their share back: as new addresses come they are let go,
  // so the map holds about the addresses of the last minutes, not every address ever seen.
  for (int i = 0; i < 30000; ++i) limit.Allow(Address(2, i), start + seconds(200));
  EXPECT_LT(limit.Addresses(), 30010u);
  // And one kept still counts what it used: nine more of its ten.
  int allowed = 0;
  while (limit.Allow(Address(2, 0), start + seconds(200))) ++allowed;
  EXPECT_EQ(allowed, 9);
}

}  // namespace
