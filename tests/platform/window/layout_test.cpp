// Placing the picture in windows of any size, and the window's first size.
#include "platform/window/layout.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform::window {

// Checks the arithmetic that fits a 320 x 200 picture into an output and picks a window scale:
// first worked examples, then rules that must hold over a sweep of sizes. The functions get plain
// numbers and no window is opened, so the tests can run in any order. This printer makes a failed
// comparison of rectangles readable; GoogleTest finds it through the argument's namespace, so it
// has to stay outside the unnamed one.
void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.x << "," << r.y << " " << r.w << "x" << r.h << "}";
}

namespace {

TEST(SdlLayout, PlacesThePicture) {
  // For 1920 x 1080 at 4:3 the height limits: 1080 rows give 1440 columns and (1920 - 1440) / 2 =
  // 240 at the left. The stage is the next whole multiple each way, 5 x 320 = 1600 and 6 x 200 =
  // 1200. Square pixels use no stage, hence the zeros.
  struct Case {
    int outW, outH;
    bool square;
    Rect dest;
    int stageW, stageH;
  } cases[] = {
      {1280, 960, false, {0, 0, 1280, 960}, 1280, 1000},
      {640, 480, false, {0, 0, 640, 480}, 640, 600},
      {1920, 1080, false, {240, 0, 1440, 1080}, 1600, 1200},  // pillarboxed
      {800, 1000, false, {0, 200, 800, 600}, 960, 600},       // letterboxed
      {7680, 4320, false, {960, 0, 5760, 4320}, 2560, 1600},  // stage capped
      {100, 60, false, {10, 0, 80, 60}, 320, 200},
      {1280, 1024, true, {0, 112, 1280, 800}, 0, 0},
      {700, 420, true, {30, 10, 640, 400}, 0, 0},
      {320, 200, true, {0, 0, 320, 200}, 0, 0},
      {200, 100, true, {20, 0, 160, 100}, 0, 0},  // too small for one multiple: shrinks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.outW << "x" << c.outH << (c.square ? " square" : ""));
    PictureLayout layout = LayoutPicture(c.outW, c.outH, c.square);
    EXPECT_EQ(layout.dest, c.dest);
    EXPECT_EQ(layout.stageW, c.stageW);
    EXPECT_EQ(layout.stageH, c.stageH);
  }
}

TEST(SdlLayout, FitsCentresAndKeepsTheShapeAtEverySize) {
  // Odd steps alternate odd and even sizes, which exercises the rounding. The largest output, 2184
  // x 1480, needs a stage of at most 2240 x 1600, so the cap seen in the table above never breaks
  // the stage checks below.
  for (int outW = 1; outW <= 2200; outW += 37) {
    for (int outH = 1; outH <= 1500; outH += 29) {
      for (bool square : {false, true}) {
        SCOPED_TRACE(testing::Message() << outW << "x" << outH << (square ? " square" : ""));
        PictureLayout l = LayoutPicture(outW, outH, square);
        ASSERT_GE(l.dest.w, 1);
        ASSERT_GE(l.dest.h, 1);
        ASSERT_GE(l.dest.x, 0);
        ASSERT_GE(l.dest.y, 0);
        ASSERT_LE(l.dest.x + l.dest.w, outW);
        ASSERT_LE(l.dest.y + l.dest.h, outH);
        // Centred to the pixel, and touching two opposite edges (no needless border).
        ASSERT_LE(std::abs(2 * l.dest.x + l.dest.w - outW), 1);
        ASSERT_LE(std::abs(2 * l.dest.y + l.dest.h - outH), 1);
        // Whole multiples may leave a border on all sides: 700 x 420 holds 640 x 400.
        ASSERT_TRUE(l.dest.w >= outW - 2 || l.dest.h >= outH - 2 || (square && l.dest.w % 320 == 0));
        if (square) {
          if (outW >= 320 && outH >= 200) { ASSERT_EQ(l.dest.w % 320, 0); }
          // One row more or less shifts this difference by 320, so the shape may be off by one row
          // of rounding; the 4:3 check allows the same with 4.
          ASSERT_LE(std::abs(l.dest.w * 200 - l.dest.h * 320), 320);
        } else {
          ASSERT_LE(std::abs(l.dest.w * 3 - l.dest.h * 4), 4);
          ASSERT_EQ(l.stageW % 320, 0);
          ASSERT_EQ(l.stageH % 200, 0);
          // The linear step shrinks, by less than two.
          ASSERT_GE(l.stageW, l.dest.w);
          ASSERT_GE(l.stageH, l.dest.h);
          // The extra 320 is for pictures smaller than one block: 80 columns already take a stage
          // of 320.
          ASSERT_LT(l.stageW, 2 * l.dest.w + 320);
          ASSERT_LT(l.stageH, 2 * l.dest.h + 200);
        }
      }
    }
  }
}

TEST(SdlLayout, WindowSizes) {
  int w = 0, h = 0;
  WindowSizeForScale(3, false, &w, &h);
  EXPECT_EQ(w, 960);
  EXPECT_EQ(h, 720);
  WindowSizeForScale(2, true, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 400);

  // The default leaves room around the window: 1920 x 1080 gets 3, though 1280 x 960 would fit. At
  // 800 x 600, scale 2 is just allowed, and one column less drops it to 1. The large desktop stays
  // at 4, and an empty one still gives 1.
  struct Case {
    int desktopW, desktopH;
    bool square;
    int scale;
  } cases[] = {
      {1920, 1080, false, 3}, {1920, 1080, true, 4}, {3840, 2160, false, 4}, {800, 600, false, 2},
      {799, 600, false, 1},   {640, 480, false, 1},  {0, 0, false, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultScale(c.desktopW, c.desktopH, c.square), c.scale)
        << c.desktopW << "x" << c.desktopH << (c.square ? " square" : "");
  }
}

// Unlike the default, an asked scale may fill the usable area to the last pixel, and it is only
// ever lowered: 3 on 1920 x 1080 stays 3 although 4 would fit.
TEST(SdlLayout, AskedScaleShrinksToTheScreen) {
  const struct {
    int scale;
    bool square;
    int usableW, usableH;
    int fitted;
  } cases[] = {
      {5, true, 1280, 1024, 4},    // 1600 x 1000 does not fit; 1280 x 800 does
      {5, false, 1280, 1024, 4},   // 1280 x 960
      {4, false, 1280, 1024, 4},   // exactly the width
      {3, false, 1920, 1080, 3},   // fits: unchanged
      {16, false, 1920, 1050, 4},  // a panel takes 30 rows: 1280 x 960
      {5, false, 1279, 1024, 3},   // one pixel short
      {2, false, 300, 200, 1},     // nothing fits: the smallest
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitScale(c.scale, c.square, c.usableW, c.usableH), c.fitted)
        << c.scale << (c.square ? " square on " : " on ") << c.usableW << "x" << c.usableH;
  }
}

}  // namespace
}  // namespace platform::window
