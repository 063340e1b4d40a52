// Counts in messages: groups of three digits from the right, the first group as short as it
// comes, and no separator at the ends.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/command_line/thousands.h"

namespace {

TEST(Thousands, GroupsThreeDigitsFromTheRight) {
  const struct {
    uint64_t n;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {64000, "64,000"},
      {65535, "65,535"},
      {100000, "100,000"},
      {1234567, "1,234,567"},
      {UINT64_MAX, "18,446,744,073,709,551,615"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::Thousands(c.n), c.text) << c.n;
}

}  // namespace
