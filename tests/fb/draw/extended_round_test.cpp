// The integer rounding of extended sums against this machine's own extended arithmetic, where
// `long double` is that format: many sums, with the ties, tiny terms and long runs that decide
// pixels at the edges of resized and turned images.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fb/draw/draw_math.h"
#include "fb/draw/extended_round.h"

namespace {

constexpr bool kNativeExtended = LDBL_MANT_DIG == 64;

// Splits a finite float into m x 2^e with m a whole number.
void Split(float f, int64_t* m, int* e) {
  int exponent = 0;
  const float fraction = std::frexp(f, &exponent);
  *m = static_cast<int64_t>(std::ldexp(fraction, 24));
  *e = exponent - 24;
}

struct Lcg {
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 33);
  }
};

TEST(ExtendedRound, SumsOfTwoProductsMatchTheNativeExtendedFormat) {
  if (!kNativeExtended) GTEST_SKIP() << "long double is not the 64-bit-significand format here";
  std::vector<float> factors = {0.0f,        -0.0f,       1.0f,           -1.0f,         0.5f,
                                0.25f,       0.8660254f,  0x1p-13f,       0x1p-15f,      3e-5f,
                                1e-6f,       1e-30f,      1e-45f,         -4.371139e-8f, -8.742278e-8f,
                                0.70710677f, 0.49999997f, 0x1.fffffep-1f, 0x1p-24f,      0x1p-40f};
  Lcg rng{7};
  for (int k = 0; k < 400; ++k) {
    const uint32_t bits = rng.Next();
    float f;
    // Random floats of every exponent down to the subnormals, all at most 1 in size.
    const uint32_t exponent = bits % 127;
    const uint32_t raw = (exponent << 23) | (rng.Next() & 0x7FFFFF) | (bits & 0x80000000u);
    static_assert(sizeof f == sizeof raw);
    std::memcpy(&f, &raw, sizeof f);
    factors.push_back(f);
  }
  const int16_t ints[] = {0, 1, -1, 2, 3, -7, 8, 255, 4096, -4096, 16384, 16385, -16383, 32766, -32767};
  int checked = 0;
  for (float s : factors)
    for (float c : {1.0f, 0.5f, -1.0f, 0x1p-15f, 0.8660254f, 3e-7f, 1e-38f})
      for (int16_t t : ints)
        for (int16_t u : ints) {
          const long double native = static_cast<long double>(t) * s - static_cast<long double>(u) * c;
          int64_t ms, mc;
          int es, ec;
          Split(s, &ms, &es);
          Split(c, &mc, &ec);
          ASSERT_EQ(fbdraw::NearestOfExtendedSum(int64_t{t} * ms, es, -int64_t{u} * mc, ec),
                    fbdraw::Nearest16(native))
              << "t " << t << " s " << s << " u " << u << " c " << c;
          ++checked;
        }
  EXPECT_GT(checked, 100000);
}

TEST(ExtendedRound, RunningSumsMatchTheNativeExtendedFormat) {
  if (!kNativeExtended) GTEST_SKIP() << "long double is not the 64-bit-significand format here";
  struct Case {
    int16_t start;
    int32_t num;
    int16_t den;
    int32_t count;
  };
  std::vector<Case> cases = {
      {0, 4, 8, 8},
      {1, 4, 8, 8},
      {20, 10, 4, 4},
      {31, 10, 4, 4},
      {3, 1, 3, 3000},
      {-5, 7, 32767, 200},
      {32000, 1000, 37, 37},
      {-32768, 32767, 1, 3},
      {5, -32536, 64, 64},
      {7, 3, 10, 10},
      {0, 1, 32767, 32767},
      {-1, 32767, 32767, 5},
      {100, -1, 3, 400},
      // Steps that are not binary fractions, with exact halves among the fractions.
      {0, 5, 6, 50},
      {1, 7, 10, 60},
      {-3, -11, 12, 90},
      {2, 1, 6, 30},
      {9, 35, 30, 300},
      {31, 160, 100, 100},
      {-7, 3, 14, 1000},
      {4, 99, 2, 20},
      {0, 3, 8, 64},
      // Triangle edges: differences of 17 bits, no step, and one sum past the last step.
      {-32768, 65535, 14, 15},
      {32767, -65535, 30, 31},
      {100, -39, 14, 15},
      {-32768, 65535, 32766, 32767},
      {32767, -65533, 32766, 32767},
      {5, 0, 1, 2},
      {-9, 0, 1, 1},
      {151, 16385, 32766, 32767},
  };
  Lcg rng{11};
  for (int k = 0; k < 300; ++k) {
    const auto num = static_cast<int16_t>(rng.Next());
    const auto den = static_cast<int16_t>(1 + rng.Next() % 32767);
    cases.push_back({static_cast<int16_t>(rng.Next()), num == 0 ? int16_t{1} : num, den,
                     static_cast<int32_t>(1 + rng.Next() % 700)});
  }
  // Edges of triangles: any 17-bit difference over a height, summed once past the height.
  for (int k = 0; k < 300; ++k) {
    const int32_t num = static_cast<int32_t>(rng.Next() % 131071) - 65535;
    const auto den = static_cast<int16_t>(1 + rng.Next() % (k % 2 == 0 ? 200 : 32767));
    cases.push_back({static_cast<int16_t>(rng.Next()), num, den, den + 1});
  }
  for (const Case& c : cases) {
    std::vector<int16_t> got(static_cast<size_t>(c.count));
    fbdraw::NearestRunningSums(c.start, c.num, c.den, c.count, got.data());
    const long double step = static_cast<long double>(c.num) / c.den;
    long double v = c.start;
    for (int32_t k = 0; k < c.count; ++k, v += step)
      ASSERT_EQ(got[static_cast<size_t>(k)], fbdraw::Nearest16(v))
          << "start " << c.start << " step " << c.num << "/" << c.den << " at " << k;
  }
}

}  // namespace
