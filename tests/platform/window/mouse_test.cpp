// The window mouse in driver units: mapping over the picture, ranges and buttons.
#include "platform/window/mouse.h"

#include <gtest/gtest.h>

namespace platform::window {
namespace {

TEST(SdlMouseUnits, MapsThePictureToDriverUnits) {
  const Rect dest{100, 50, 640, 400};
  struct Case {
    double px, py;
    int x, y;
  } cases[] = {
      {100, 50, 0, 0},     {739.9, 449.9, 639, 199}, {420, 250, 320, 100},
      {0, 0, 0, 0},        {2000, 2000, 639, 199},  // outside the picture: held at its edge
      {101.5, 52.5, 1, 1},
  };
  for (const Case& c : cases) {
    int x = -1, y = -1;
    PixelsToMouseUnits(c.px, c.py, dest, &x, &y);
    EXPECT_EQ(x, c.x) << c.px << "," << c.py;
    EXPECT_EQ(y, c.y) << c.px << "," << c.py;
  }
}

// MouseSetPosition moves the pointer to MouseUnitsToPixels; reading it back must give the unit set.
TEST(SdlMouseUnits, EveryUnitSurvivesTheRoundTrip) {
  for (const Rect& dest : {Rect{0, 0, 320, 200}, Rect{240, 0, 1440, 1080}, Rect{7, 3, 1001, 777}}) {
    for (int x = 0; x < kMouseUnitsX; ++x) {
      for (int y = 0; y < kMouseUnitsY; y += 7) {
        double px = 0, py = 0;
        MouseUnitsToPixels(x, y, dest, &px, &py);
        int bx = -1, by = -1;
        PixelsToMouseUnits(px, py, dest, &bx, &by);
        ASSERT_EQ(bx, x) << dest.w;
        ASSERT_EQ(by, y) << dest.h;
      }
    }
  }
}

TEST(SdlMouseDriver, ButtonsAreDriverBits) {
  EXPECT_EQ(MouseButtonBit(1), 1);
  EXPECT_EQ(MouseButtonBit(3), 2);
  EXPECT_EQ(MouseButtonBit(2), 4);
  EXPECT_EQ(MouseButtonBit(4), 0);
}

}  // namespace
}  // namespace platform::window
