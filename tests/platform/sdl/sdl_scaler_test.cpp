// Sharp scaling on the processor against the two-step picture it stands for: nearest
// neighbour to whole multiples, then linear filtering to the final size.
#include "platform/sdl/sdl_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

namespace platform::sdl {
namespace {

uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// The two steps done literally, in floating point.
uint32_t Reference(const std::vector<uint32_t>& src, int srcW, int srcH, int stageW, int stageH, int destW,
                   int destH, int x, int y) {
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
      {16, 10, 48, 30, 48, 30, 0},  // whole multiples: exact nearest neighbour
      {8, 5, 32, 20, 27, 17, 2},    // shrinking the stage: edges blend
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
      if (i > 0) { ASSERT_GE(t.a, taps[i - 1].a); }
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

TEST(SdlChangedRows, FindsRunsOfChangedOrRecolouredRows) {
  constexpr int kW = 5, kH = 8;
  struct Case {
    const char* name;
    std::vector<int> changedRows;  // rows given a new pixel
    int recolour;                  // a colour whose look changed, or -1
    std::vector<RowSpan> want;
  } cases[] = {
      {"nothing changed", {}, -1, {}},
      {"first and last rows", {0, 7}, -1, {{0, 1}, {7, 8}}},
      {"neighbours join, a gap splits", {2, 3, 5}, -1, {{2, 4}, {5, 6}}},
      {"a colour that no row holds", {}, 200, {}},
      {"rows holding a recoloured colour", {}, 9, {{1, 2}, {4, 6}}},
      {"both kinds together", {0, 3}, 9, {{0, 2}, {3, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> before(kW * kH, 1);
    before[1 * kW + 4] = 9;  // colour 9 is held by rows 1, 4 and 5
    before[4 * kW + 0] = 9;
    before[5 * kW + 2] = 9;
    std::vector<uint8_t> after = before;
    for (int row : c.changedRows) after[static_cast<size_t>(row * kW + 3)] = 2;
    uint8_t recoloured[256] = {};
    if (c.recolour >= 0) recoloured[c.recolour] = 1;
    EXPECT_EQ(ChangedRows(before.data(), after.data(), kW, kH, c.recolour >= 0 ? recoloured : nullptr),
              c.want);
  }
}

// Scaling again only the rows that changed must leave the same picture as scaling everything,
// and every output row that differs must lie in the rows reported (they are what is sent).
TEST(SdlSharpScaler, RescalingChangedRowsMatchesAFullScale) {
  struct Layout {
    int stageW, stageH, destW, destH;
  } layouts[] = {
      {960, 800, 960, 720},      // the default window: rows shrink and blend, columns repeat
      {640, 400, 640, 400},      // square pixels: nearest neighbour both ways
      {1600, 1200, 1440, 1080},  // both axes blend
      {320, 200, 320, 240},      // enlarging a little
  };
  struct Change {
    const char* name;
    std::vector<int> rows;
    bool recolour;  // colour 7, held by row 100 only, looks different too
  } changes[] = {
      {"top row", {0}, false},
      {"bottom row", {199}, false},
      {"a band", {40, 41, 42, 43}, false},
      {"two rows with one unchanged between", {120, 122}, false},
      {"a recoloured row and a changed one", {10}, true},
  };
  std::mt19937 random(11);
  std::vector<uint8_t> before(320 * 200);
  for (uint8_t& p : before) p = static_cast<uint8_t>(8 + random() % 200);
  before[100 * 320 + 17] = 7;
  uint32_t colours[256];
  for (uint32_t& c : colours) c = 0xFF000000u | (random() & 0xFFFFFFu);
  for (const Layout& l : layouts) {
    for (const Change& c : changes) {
      SCOPED_TRACE(testing::Message() << l.destW << "x" << l.destH << ", " << c.name);
      std::vector<uint8_t> after = before;
      for (int row : c.rows) {
        for (int x = 0; x < 320; x += 3) after[static_cast<size_t>(row * 320 + x)] ^= 0x55;
      }
      uint32_t newColours[256];
      std::copy(std::begin(colours), std::end(colours), newColours);
      uint8_t recoloured[256] = {};
      if (c.recolour) {
        newColours[7] ^= 0x00FFFFFFu;
        recoloured[7] = 1;
      }
      const size_t pixels = static_cast<size_t>(l.destW * l.destH);
      SharpScaler partial, full;
      partial.Configure(320, 200, l.stageW, l.stageH, l.destW, l.destH);
      full.Configure(320, 200, l.stageW, l.stageH, l.destW, l.destH);
      std::vector<uint32_t> shown(pixels), want(pixels);
      partial.Scale(before.data(), colours, shown.data(), l.destW * 4);
      const std::vector<uint32_t> old = shown;
      std::vector<RowSpan> sent;
      for (RowSpan span :
           ChangedRows(before.data(), after.data(), 320, 200, c.recolour ? recoloured : nullptr)) {
        sent.push_back(partial.ScaleRows(after.data(), newColours, span, shown.data(), l.destW * 4));
      }
      full.Scale(after.data(), newColours, want.data(), l.destW * 4);
      ASSERT_EQ(shown, want);
      for (int y = 0; y < l.destH; ++y) {
        auto row = [&](const std::vector<uint32_t>& p) {
          return std::vector<uint32_t>(p.begin() + y * l.destW, p.begin() + (y + 1) * l.destW);
        };
        if (row(old) == row(want)) continue;
        bool inSent =
            std::any_of(sent.begin(), sent.end(), [y](RowSpan s) { return y >= s.first && y < s.end; });
        EXPECT_TRUE(inSent) << "output row " << y << " changed but is not reported";
      }
      // Nothing but the changed rows' neighbourhood is redrawn.
      int sentRows = 0;
      for (RowSpan s : sent) sentRows += s.end - s.first;
      EXPECT_LE(sentRows, static_cast<int>(c.rows.size() + c.recolour) * (l.destH / 200 + 3));
    }
  }
}

}  // namespace
}  // namespace platform::sdl
