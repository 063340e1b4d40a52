// Sharp scaling on the processor against the two-step picture it stands for: nearest
// neighbour to whole multiples, then linear filtering to the final size.
#include "platform/sdl/sdl_scaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

namespace platform::sdl {
namespace {

uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// The two steps done literally, in floating point.
uint32_t Reference(const std::vector<uint32_t>& src, int srcW, int srcH, int stageW, int stageH,
                   int destW, int destH, int x, int y) {
  auto stagePixel = [&](int sx, int sy) {
    sx = std::clamp(sx, 0, stageW - 1);
    sy = std::clamp(sy, 0, stageH - 1);
    return src[static_cast<size_t>(sy / (stageH / srcH) * srcW + sx / (stageW / srcW))];
  };
  double u = (x + 0.5) * stageW / destW - 0.5, v = (y + 0.5) * stageH / destH - 0.5;
  int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
  double fu = u - u0, fv = v - v0;
  uint32_t out = 0xFF000000u;
  for (int shift : {0, 8, 16}) {
    double c = (1 - fv) * ((1 - fu) * Channel(stagePixel(u0, v0), shift) +
                           fu * Channel(stagePixel(u0 + 1, v0), shift)) +
               fv * ((1 - fu) * Channel(stagePixel(u0, v0 + 1), shift) +
                     fu * Channel(stagePixel(u0 + 1, v0 + 1), shift));
    out |= static_cast<uint32_t>(std::lround(c)) << shift;
  }
  return out;
}

TEST(SdlSharpScaler, MatchesNearestThenLinear) {
  struct Case {
    int srcW, srcH, stageW, stageH, destW, destH;
    int tolerance;
  } cases[] = {
      {16, 10, 48, 30, 48, 30, 0},     // whole multiples: exact nearest neighbour
      {8, 5, 32, 20, 27, 17, 2},       // shrinking the stage: edges blend
      {320, 200, 1600, 1200, 1440, 1080, 2},
      {320, 200, 1280, 1000, 1280, 960, 2},
  };
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.srcW << "x" << c.srcH << " -> " << c.destW << "x" << c.destH);
    std::vector<uint32_t> src(static_cast<size_t>(c.srcW * c.srcH));
    for (uint32_t& p : src) p = 0xFF000000u | (random() & 0xFFFFFFu);
    SharpScaler scaler;
    scaler.Configure(c.srcW, c.srcH, c.stageW, c.stageH, c.destW, c.destH);
    ASSERT_EQ(scaler.DestW(), c.destW);
    ASSERT_EQ(scaler.DestH(), c.destH);
    const int pitch = c.destW * 4 + 12;  // rows of the texture may be longer than the picture
    std::vector<uint32_t> dst(static_cast<size_t>(pitch / 4 * c.destH), 0x12345678u);
    scaler.Scale(src.data(), dst.data(), pitch);
    int worst = 0;
    for (int y = 0; y < c.destH; ++y) {
      for (int x = 0; x < c.destW; ++x) {
        uint32_t got = dst[static_cast<size_t>(y * (pitch / 4) + x)];
        uint32_t want = Reference(src, c.srcW, c.srcH, c.stageW, c.stageH, c.destW, c.destH, x, y);
        ASSERT_EQ(got >> 24, 0xFFu);
        for (int shift : {0, 8, 16}) {
          worst = std::max(worst, std::abs(int(Channel(got, shift)) - int(Channel(want, shift))));
        }
      }
      ASSERT_EQ(dst[static_cast<size_t>(y * (pitch / 4) + c.destW)], 0x12345678u);  // padding kept
    }
    EXPECT_LE(worst, c.tolerance);
  }
}

// The point of the first step: blending happens only between neighbours, and once a source
// line has two output lines or more, every one keeps at least one sharp, unblended line.
TEST(SdlSharpScaler, OnlyBlockEdgesBlend) {
  for (int destH : {200, 240, 600, 960, 1080, 1199}) {
    int stageH = 200 * ((destH + 199) / 200);
    std::vector<AxisTap> taps = AxisTaps(200, stageH, destH);
    ASSERT_EQ(taps.size(), static_cast<size_t>(destH));
    std::vector<bool> shown(200, false);
    int blended = 0;
    for (size_t i = 0; i < taps.size(); ++i) {
      const AxisTap& t = taps[i];
      ASSERT_LE(t.weight, 255);
      if (i > 0) {
        ASSERT_GE(t.a, taps[i - 1].a);
      }
      if (t.weight == 0) {
        shown[t.a] = true;
      } else {
        ASSERT_EQ(t.b, t.a + 1);
        ++blended;
      }
    }
    if (destH < 400) continue;
    for (int s = 0; s < 200; ++s) EXPECT_TRUE(shown[s]) << "line " << s << " at " << destH;
    EXPECT_LE(blended, 199) << destH;
  }
}

}  // namespace
}  // namespace platform::sdl
