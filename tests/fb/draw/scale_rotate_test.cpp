// Resized and turned images: which source pixel lands where, the reads past the last pixel,
// and the sizes that ask for nothing.
#include <numbers>
#include <vector>

#include "tests/fb/draw/draw_fixture.h"

namespace {

std::vector<uint8_t> Snapshot(const uint8_t* window) { return {window, window + 0x10000}; }

}  // namespace

TEST_F(DrawTest, ScaleAtTheImagesOwnSizeEqualsPutImage) {
  const Segment image = MakeImage(7, 5, Numbered);
  for (const XY at : {XY{13, 21}, XY{315, 198}, XY{-4, -3}}) {
    SCOPED_TRACE(at);
    Repaint();
    FbPutImage(static_cast<int16_t>(at.x), static_cast<int16_t>(at.y), image, 0);
    const std::vector<uint8_t> put = Snapshot(Back());
    Repaint();
    FbScaleImage(static_cast<int16_t>(at.x), static_cast<int16_t>(at.y), 7, 5, image, 0);
    EXPECT_EQ(Snapshot(Back()), put);
  }
}

TEST_F(DrawTest, ScalePicksTheNearestColumnRoundingHalvesToEven) {
  struct Case {
    const char* name;
    uint16_t sourceWidth;
    int16_t x, width;
    std::vector<int> columns;  // source column drawn at each destination pixel
  };
  const Case cases[] = {
      {"halving", 10, 20, 5, {0, 2, 4, 6, 8}},
      {"doubling at an odd x", 4, 21, 8, {0, 1, 1, 1, 2, 3, 3, 3}},
      // The last position rounds to column 4, past the only row: the last pixel is taken.
      {"doubling at an even x", 4, 20, 8, {0, 0, 1, 2, 2, 2, 3, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Repaint();
    const Segment image = MakeImage(c.sourceWidth, 1, Numbered);
    FbScaleImage(c.x, 40, c.width, 1, image, 0);
    for (int k = 0; k < c.width; ++k) EXPECT_EQ(At(c.x + k, 40), Numbered(0, c.columns[k])) << k;
    EXPECT_EQ(Drawn().size(), static_cast<size_t>(c.width));
    FbFreeBlock(image);
  }
}

TEST_F(DrawTest, ScaleReadsPastARowIntoTheNextButNeverPastTheLastPixel) {
  // Doubled in width at an even x, each row's last position rounds to column 4: on row 0
  // that is row 1's first pixel, on the last row it is past the data.
  const Segment wide = MakeImage(4, 2, Numbered);
  FbScaleImage(20, 30, 8, 2, wide, 0);
  EXPECT_EQ(At(27, 30), Numbered(1, 0));
  EXPECT_EQ(At(27, 31), Numbered(1, 3));

  // Doubled in height at an odd y, the second row rounds to row 1 of a one-row image.
  Repaint();
  const Segment flat = MakeImage(2, 1, Numbered);
  FbScaleImage(20, 31, 2, 2, flat, 0);
  const Pixels expected = Rect(20, 21, 31, 32);
  EXPECT_EQ(Drawn(), expected);
  EXPECT_EQ(At(20, 31), Numbered(0, 0));
  EXPECT_EQ(At(21, 31), Numbered(0, 1));
  EXPECT_EQ(At(20, 32), Numbered(0, 1));
  EXPECT_EQ(At(21, 32), Numbered(0, 1));
}

TEST_F(DrawTest, ScaleWithNothingToDrawOrTakeDrawsNothing) {
  struct Case {
    const char* name;
    uint16_t sw, sh;
    int16_t width, height;
  };
  const Case cases[] = {
      {"target width 0", 4, 4, 0, 4},     {"target height 0", 4, 4, 4, 0},
      {"negative target", 4, 4, -8, -8},  {"image with no columns", 0, 4, 8, 8},
      {"image with no rows", 4, 0, 8, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Segment image = MakeImage(c.sw, c.sh, Numbered, 64);
    FbScaleImage(50, 50, c.width, c.height, image, 0);
    FbScaleImageTransparent(50, 50, c.width, c.height, image, 0, 0);
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(TailChanges(), 0);
    FbFreeBlock(image);
  }
}

TEST_F(DrawTest, ScaleTransparentSkipsTheKeyAndStillAdvances) {
  const uint8_t row[4] = {1, 9, 3, 9};
  const Segment image = MakeImage(4, 1, [&](int, int j) { return row[j]; });
  FbScaleImageTransparent(10, 10, 8, 1, image, 0, 0x0309);  // key 9 from the low byte
  // Source columns 0, 0, 1, 2, 2, 2, 3, 3 at an even x.
  const int expected[8] = {1, 1, kBackground, 3, 3, 3, kBackground, kBackground};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(At(10 + k, 10), expected[k]) << k;
}

TEST_F(DrawTest, RotateAtAngleZeroIsTheUprightImageAroundTheCentre) {
  const Segment image = MakeImage(10, 6, Numbered);
  FbPutImage(95, 47, image, 0);
  const std::vector<uint8_t> upright = Snapshot(Back());
  Repaint();
  FbRotateImage(100, 50, 0.0f, image, 0);
  EXPECT_EQ(Snapshot(Back()), upright);
}

TEST_F(DrawTest, RotateTurnsCounterClockwiseOnTheScreen) {
  // A 3 x 2 image about (50, 50); hw = 1, hh = 1.
  const Segment image = MakeImage(3, 2, Numbered);
  struct Placed {
    int i, j;  // source row, column
    XY at;
  };
  struct Case {
    const char* name;
    float angle;
    std::vector<Placed> placed;
  };
  const Case cases[] = {
      // The top row becomes the left column, read from the bottom up.
      {"quarter turn",
       std::numbers::pi_v<float> / 2,
       {{0, 0, {49, 52}},
        {0, 1, {49, 51}},
        {0, 2, {49, 50}},
        {1, 0, {50, 52}},
        {1, 1, {50, 51}},
        {1, 2, {50, 50}}}},
      {"half turn",
       std::numbers::pi_v<float>,
       {{0, 0, {52, 51}},
        {0, 1, {51, 51}},
        {0, 2, {50, 51}},
        {1, 0, {52, 50}},
        {1, 1, {51, 50}},
        {1, 2, {50, 50}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Repaint();
    FbRotateImage(50, 50, c.angle, image, 0);
    Pixels expected;
    for (const auto& p : c.placed) {
      EXPECT_EQ(At(p.at.x, p.at.y), Numbered(p.i, p.j)) << p.at;
      expected.push_back(p.at);
    }
    EXPECT_EQ(Drawn(), Sorted(expected));
  }
}

TEST_F(DrawTest, RotateClipsPixelByPixelInsteadOfWrapping) {
  const Segment image = MakeImage(10, 6, Numbered);
  FbRotateImage(2, 2, 0.0f, image, 0);  // upright with its top-left corner at (-3, -1)
  EXPECT_EQ(Drawn(), Rect(0, 6, 0, 4));
  EXPECT_EQ(At(0, 0), Numbered(1, 3));
  EXPECT_EQ(At(6, 4), Numbered(5, 9));
  EXPECT_EQ(TailChanges(), 0);
}

TEST_F(DrawTest, RotateTransparentLeavesKeyedPixelsUndrawn) {
  auto checker = [](int i, int j) { return static_cast<uint8_t>((i + j) % 2 ? 5 : 0); };
  const Segment image = MakeImage(4, 4, checker);
  FbRotateImageTransparent(100, 100, 0.0f, image, 0, 0x7700);
  EXPECT_EQ(Drawn().size(), 8u);
  for (const auto& p : Drawn()) EXPECT_EQ(At(p.x, p.y), 5) << p;
}

TEST_F(DrawTest, RotateOfAnImageWithoutRowsOrColumnsDrawsNothing) {
  for (const auto& size : {XY{0, 4}, XY{4, 0}}) {
    SCOPED_TRACE(size);
    const Segment image =
        MakeImage(static_cast<uint16_t>(size.x), static_cast<uint16_t>(size.y), Numbered, 64);
    FbRotateImage(100, 100, 0.5f, image, 0);
    FbRotateImageTransparent(100, 100, 0.5f, image, 0, 1);
    EXPECT_TRUE(Drawn().empty());
    FbFreeBlock(image);
  }
}
