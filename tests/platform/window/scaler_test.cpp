// Sharp scaling on the processor against the two-step picture it stands for: nearest
// neighbour to whole multiples, then linear filtering to the final size.
#include "platform/window/scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <tuple>
#include <utility>

namespace platform::window {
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

TEST(SdlChangedBoxes, CoverChangedAndRecolouredPixelsInJoinedTiles) {
  // Tiles of 8 x 8: eight across, three bands. Runs join across a gap of one tile.
  constexpr int kW = 64, kH = 24;
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> changed;  // pixels given a new colour
    int recolour;                              // a colour whose look changed, or -1
    std::vector<Box> want;
  } cases[] = {
      {"nothing changed", {}, -1, {}},
      {"the first pixel", {{0, 0}}, -1, {{0, 0, 8, 8}}},
      {"the last pixel", {{63, 23}}, -1, {{56, 16, 64, 24}}},
      {"two pixels of one tile", {{9, 9}, {14, 15}}, -1, {{8, 8, 16, 16}}},
      {"a gap of one tile joins", {{3, 2}, {17, 5}}, -1, {{0, 0, 24, 8}}},
      {"a gap of two tiles splits", {{3, 2}, {25, 5}}, -1, {{0, 0, 8, 8}, {24, 0, 32, 8}}},
      {"the same columns in bands below grow one box", {{10, 3}, {12, 12}, {8, 23}}, -1, {{8, 0, 16, 24}}},
      {"other columns below make boxes of their own",
       {{10, 3}, {30, 12}, {12, 20}},
       -1,
       {{8, 0, 16, 8}, {24, 8, 32, 16}, {8, 16, 16, 24}}},
      {"a colour that no pixel holds", {}, 200, {}},
      {"pixels holding a recoloured colour", {}, 9, {{0, 0, 8, 8}, {40, 16, 48, 24}}},
      {"both kinds together", {{60, 1}}, 9, {{0, 0, 8, 8}, {56, 0, 64, 8}, {40, 16, 48, 24}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> before(kW * kH, 1);
    before[1 * kW + 4] = 9;  // colour 9 is held at (4, 1) and (41, 20)
    before[20 * kW + 41] = 9;
    std::vector<uint8_t> after = before;
    for (auto [x, y] : c.changed) after[static_cast<size_t>(y * kW + x)] = 2;
    uint8_t recoloured[256] = {};
    if (c.recolour >= 0) recoloured[c.recolour] = 1;
    std::vector<Box> got =
        ChangedBoxes(before.data(), after.data(), kW, kH, 8, 8, 2, c.recolour >= 0 ? recoloured : nullptr);
    // Told which colours each row holds, rows without a recoloured one are not searched: the
    // same boxes.
    std::vector<RowColours> rows(kH);
    for (int y = 0; y < kH; ++y) rows[static_cast<size_t>(y)].Of(after.data() + y * kW, kW);
    EXPECT_EQ(ChangedBoxes(before.data(), after.data(), kW, kH, 8, 8, 2,
                           c.recolour >= 0 ? recoloured : nullptr, rows.data()),
              got);
    auto order = [](const Box& a, const Box& b) { return std::tie(a.y0, a.x0) < std::tie(b.y0, b.x0); };
    std::sort(got.begin(), got.end(), order);
    std::vector<Box> want = c.want;
    std::sort(want.begin(), want.end(), order);
    EXPECT_EQ(got, want);
  }
}

// Told where the pictures may differ, a pixel there is found wherever it lies in its piece of
// 16 bytes, runs of pieces included; a difference outside them is not looked for.
TEST(SdlChangedBoxes, LookOnlyWhereThePicturesMayDiffer) {
  constexpr int kW = 320, kH = 16;
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> changed;
    std::vector<std::pair<int, uint32_t>> mayDiffer;  // row, pieces
    std::vector<Box> want;
  } cases[] = {
      {"the first byte of the first piece", {{0, 0}}, {{0, 1}}, {{0, 0, 8, 8}}},
      {"the last byte of the last piece", {{319, 15}}, {{15, 1u << 19}}, {{312, 8, 320, 16}}},
      {"the last byte of a piece", {{47, 3}}, {{3, 1u << 2}}, {{40, 0, 48, 8}}},
      {"inside a run of pieces", {{40, 9}}, {{9, 0b1110}}, {{40, 8, 48, 16}}},
      {"a run reaching the row's end", {{300, 2}}, {{2, 0xF0000}}, {{296, 0, 304, 8}}},
      {"a whole row", {{5, 4}, {250, 4}}, {{4, 0xFFFFF}}, {{0, 0, 8, 8}, {248, 0, 256, 8}}},
      {"a piece marked but equal", {}, {{1, 0b100}}, {}},
      {"outside what may differ", {{100, 5}}, {{5, 1}, {6, 1u << 6}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> before(kW * kH, 1), after = before;
    for (auto [x, y] : c.changed) after[static_cast<size_t>(y * kW + x)] = 2;
    uint32_t mayDiffer[kH] = {};
    for (auto [y, pieces] : c.mayDiffer) mayDiffer[y] = pieces;
    EXPECT_EQ(ChangedBoxes(before.data(), after.data(), kW, kH, 8, 8, 1, nullptr, nullptr, mayDiffer),
              c.want);
  }
}

// Tiles of any width, a pixel wide or wider than a word of eight: every changed pixel lies in
// a box, and every box starts and ends with a tile that holds one, in each band it covers.
TEST(SdlChangedBoxes, AnyTileSizeCoversEveryChangeAndNoMore) {
  constexpr int kW = 61, kH = 23;
  std::mt19937 random(3);
  for (int tileW : {1, 3, 4, 5, 8, 11}) {
    for (int tileH : {1, 4}) {
      SCOPED_TRACE(testing::Message() << tileW << " x " << tileH);
      std::vector<uint8_t> before(kW * kH), after;
      for (uint8_t& p : before) p = static_cast<uint8_t>(random() % 4);
      after = before;
      for (int i = 0; i < 40; ++i) after[random() % after.size()] ^= 1;
      const std::vector<Box> boxes = ChangedBoxes(before.data(), after.data(), kW, kH, tileW, tileH, 1);
      auto changedIn = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < std::min(y1, kH); ++y)
          for (int x = x0; x < std::min(x1, kW); ++x)
            if (before[static_cast<size_t>(y * kW + x)] != after[static_cast<size_t>(y * kW + x)])
              return true;
        return false;
      };
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          if (before[static_cast<size_t>(y * kW + x)] == after[static_cast<size_t>(y * kW + x)]) continue;
          EXPECT_TRUE(
              std::any_of(boxes.begin(), boxes.end(),
                          [x, y](const Box& b) { return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1; }))
              << "pixel " << x << ", " << y;
        }
      }
      for (const Box& b : boxes) {
        for (int y = b.y0; y < b.y1; y += tileH) {
          EXPECT_TRUE(changedIn(b.x0, y, b.x0 + tileW, y + tileH)) << "box starting " << b.x0 << ", " << y;
          EXPECT_TRUE(changedIn(b.x1 - 1 - (b.x1 - 1) % tileW, y, b.x1, y + tileH)) << "box ending " << b.x1;
        }
      }
    }
  }
}

// Scaling again only the boxes that changed must leave the same picture as scaling everything,
// every output pixel that differs must lie in the boxes reported (they are what is sent), and
// little else may: the boxes reach only a pixel or two past what reads the changed ones.
TEST(SdlSharpScaler, RescalingChangedBoxesMatchesAFullScale) {
  struct Layout {
    int stageW, stageH, destW, destH;
  } layouts[] = {
      {960, 800, 960, 720},      // the default window: rows shrink and blend, columns repeat
      {640, 400, 640, 400},      // square pixels: nearest neighbour both ways
      {1600, 1200, 1440, 1080},  // both axes blend
      {320, 200, 320, 240},      // enlarging a little
      {320, 200, 200, 150},      // smaller than the picture: some pixels are read by none
  };
  struct Change {
    const char* name;
    std::vector<std::pair<int, int>> pixels;
    bool recolour;  // colour 7, held at (17, 100) only, looks different too
  } changes[] = {
      {"the top left pixel", {{0, 0}}, false},
      {"the bottom right pixel", {{319, 199}}, false},
      {"snow: scattered pixels", {{5, 3}, {100, 4}, {230, 9}, {301, 30}, {64, 58}, {160, 120}}, false},
      {"a sprite", {{150, 150}, {165, 150}, {150, 165}, {165, 165}}, false},
      {"a recoloured pixel and a changed one", {{200, 10}}, true},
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
      for (auto [x, y] : c.pixels) after[static_cast<size_t>(y * 320 + x)] ^= 0x55;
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
      std::vector<Box> sent;
      const std::vector<Box> changed =
          ChangedBoxes(before.data(), after.data(), 320, 200, 16, 8, 2, c.recolour ? recoloured : nullptr);
      for (const Box& box : changed) {
        sent.push_back(partial.ScaleBox(after.data(), newColours, box, shown.data(), l.destW * 4));
      }
      full.Scale(after.data(), newColours, want.data(), l.destW * 4);
      ASSERT_EQ(shown, want);
      for (int y = 0; y < l.destH; ++y) {
        for (int x = 0; x < l.destW; ++x) {
          const size_t i = static_cast<size_t>(y * l.destW + x);
          if (old[i] == want[i]) continue;
          const bool inSent = std::any_of(sent.begin(), sent.end(), [x, y](const Box& b) {
            return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1;
          });
          ASSERT_TRUE(inSent) << "output pixel " << x << ", " << y << " changed but is not reported";
        }
      }
      const double sx = l.destW / 320.0, sy = l.destH / 200.0;
      long bound = 0, area = 0;
      for (const Box& b : changed) {
        bound += std::lround(((b.x1 - b.x0) * sx + 4) * ((b.y1 - b.y0) * sy + 4));
      }
      for (const Box& b : sent) area += b.Area();
      EXPECT_LE(area, bound);
    }
  }
}

}  // namespace
}  // namespace platform::window
