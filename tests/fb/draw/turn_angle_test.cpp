// The cosine and sine a turned image is placed by are the extended computation's floats, bit
// for bit, whichever way they are worked out: at the angles of a whole turn, at angles of
// every size and sign, and beside multiples of a quarter turn, where they come near 0 or 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "fb/draw/turn_angle.h"

namespace {

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

void ExpectExtended(float angle) {
  const fbdraw::CosineSine got = fbdraw::RoundedCosineSine(angle);
  EXPECT_EQ(Bits(got.cosine), Bits(static_cast<float>(std::cos(static_cast<long double>(angle))))) << angle;
  EXPECT_EQ(Bits(got.sine), Bits(static_cast<float>(std::sin(static_cast<long double>(angle))))) << angle;
}

TEST(TurnAngle, CosineAndSineAreTheExtendedOnesRoundedToFloat) {
  for (int k = 0; k < 4096; ++k) ExpectExtended(static_cast<float>(k) * (2 * 3.14159265f / 4096));
  // Random bit patterns: every exponent, both signs.
  uint64_t state = 12345;
  for (int k = 0; k < 200000; ++k) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const auto bits = static_cast<uint32_t>(state >> 32);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (std::isfinite(f)) ExpectExtended(f);
  }
  // The floats on either side of multiples of a quarter turn.
  for (int q = -8; q <= 8; ++q) {
    float f = static_cast<float>(q * 1.5707963267948966);
    for (int k = 0; k < 64; ++k) f = std::nextafter(f, -INFINITY);
    for (int k = 0; k < 128; ++k, f = std::nextafter(f, INFINITY)) ExpectExtended(f);
  }
  for (const float f : {0.0f, -0.0f, 1e-45f, -1e-45f, 1e-30f, 3.4e38f, -3.4e38f}) ExpectExtended(f);
}

TEST(TurnAngle, NotANumberAndTheInfinitiesGiveNotANumber) {
  for (const float f : {NAN, INFINITY, -INFINITY}) {
    const fbdraw::CosineSine got = fbdraw::RoundedCosineSine(f);
    EXPECT_TRUE(std::isnan(got.cosine)) << f;
    EXPECT_TRUE(std::isnan(got.sine)) << f;
  }
}

}  // namespace
