// Pixels, lines and boxes: what each writes, where clipping and clamping put it, and the
// sizes that ask for nothing.
#include <functional>

#include "tests/fb/draw/draw_fixture.h"

namespace {

struct ShapeCase {
  const char* name;
  // Type-erased so that one table can mix calls to different drawing functions; each call is put
  // off until the frame has been repainted.
  std::function<void()> draw;
  // May be listed in any order, since ExpectShapes sorts it before comparing; an empty list
  // demands that the call draws nothing.
  Pixels expected;
};

}  // namespace

class PrimitivesTest : public DrawTest {
 protected:
  void ExpectShapes(const std::vector<ShapeCase>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // Without a fresh background, pixels left by the previous case would count as drawn by this
      // one.
      Repaint();
      c.draw();
      EXPECT_EQ(Drawn(), Sorted(c.expected));
      EXPECT_EQ(TailChanges(), 0);
    }
  }
};

TEST_F(PrimitivesTest, PutPixelClipsToTheFrameAndWritesTheLowByte) {
  ExpectShapes({
      {"right of the frame", [] { FbPutPixel(320, 0, 7); }, {}},
      {"left of the frame", [] { FbPutPixel(-1, 5, 7); }, {}},
      {"below the frame", [] { FbPutPixel(0, 200, 7); }, {}},
      {"above the frame", [] { FbPutPixel(0, -1, 7); }, {}},
      {"far off, 16-bit extremes", [] { FbPutPixel(-32768, 32767, 7); }, {}},
      {"top-left corner", [] { FbPutPixel(0, 0, 7); }, {{0, 0}}},
      {"bottom-right corner", [] { FbPutPixel(319, 199, 7); }, {{319, 199}}},
  });
  FbPutPixel(319, 199, 0x1234);
  // The last byte of the frame: 199 * 320 + 319 = 63,999. Only 0x34 of the colour 0x1234 is
  // stored.
  EXPECT_EQ(Back()[63999], 0x34);
}

TEST_F(PrimitivesTest, GetPixelReadsAtTheClampedPosition) {
  // The period 251 does not divide 320, so a read one row off differs by 320 - 251 = 69 and cannot
  // pass for the right one.
  for (int off = 0; off < 64000; ++off) Back()[off] = static_cast<uint8_t>(off % 251);
  struct Case {
    int16_t x, y;
    int atX, atY;
  };
  const Case cases[] = {
      {5, 6, 5, 6}, {-7, 250, 0, 199}, {400, -1, 319, 0}, {-32768, 32767, 0, 199}, {319, 199, 319, 199},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x << "," << c.y << ")");
    EXPECT_EQ(FbGetPixel(c.x, c.y), At(c.atX, c.atY));
  }
  Set(7, 7, 0xFF);
  EXPECT_EQ(FbGetPixel(7, 7), 0xFF) << "the high byte is 0, not a sign extension";
}

TEST_F(PrimitivesTest, LinesClampTheirEndsOntoTheFrame) {
  // Unlike single pixels, lines off the frame still draw: column 400 becomes 319 and rows 190 to
  // 300 become 190 to 199.
  ExpectShapes({
      {"wholly above-left: one pixel at the corner", [] { FbHLine(-10, -5, -3, 9); }, {{0, 0}}},
      {"single pixel", [] { FbHLine(5, 10, 5, 9); }, {{5, 10}}},
      {"right to left", [] { FbHLine(8, 10, 5, 9); }, Rect(5, 8, 10, 10)},
      {"across and below the frame", [] { FbHLine(-100, 250, 500, 9); }, Rect(0, 319, 199, 199)},
      {"column past the right edge", [] { FbVLine(400, 190, 300, 9); }, Rect(319, 319, 190, 199)},
      {"bottom to top", [] { FbVLine(3, 20, 10, 9); }, Rect(3, 3, 10, 20)},
  });
}

TEST_F(PrimitivesTest, BoxesDrawEachEdgeClampedOnItsOwn) {
  // The far edge is at x + width - 1, so width 0 gives column 9 for x = 10, and 315 + 10 - 1 = 324
  // clamps to 319.
  ExpectShapes({
      {"1 x 1 box is one pixel", [] { FbBox(10, 10, 1, 1, 9); }, {{10, 10}}},
      {"0 x 0 box reaches back one pixel", [] { FbBox(10, 10, 0, 0, 9); }, Rect(9, 10, 9, 10)},
      {"right edge beyond the frame lands on column 319", [] { FbBox(315, 5, 10, 3, 9); },
       Join({Rect(315, 319, 5, 5), Rect(315, 319, 7, 7), Rect(315, 315, 5, 7), Rect(319, 319, 5, 7)})},
  });
}

TEST_F(PrimitivesTest, FillBoxClampsRowByRowAndSkipsEmptyHeights) {
  // Both ends of a row are clamped: columns -20 to -11 all become column 0. In the wrapping case
  // rows 32,766 and 32,767 land on row 199, and -32,768 and -32,767 on row 0.
  ExpectShapes({
      {"the game's status erase", [] { FbFillBox(308, 0, 320, 120, 0); }, Rect(308, 319, 0, 119)},
      {"left of the frame: a strip on column 0", [] { FbFillBox(-20, 50, 10, 5, 9); }, Rect(0, 0, 50, 54)},
      {"width 0 reaches back one column", [] { FbFillBox(5, 5, 0, 1, 9); }, {{4, 5}, {5, 5}}},
      {"height 0 draws nothing", [] { FbFillBox(5, 5, 10, 0, 9); }, {}},
      {"negative height draws nothing", [] { FbFillBox(5, 5, 10, -3, 9); }, {}},
      // Rows are y + i in 16 bits: past 32,767 they continue at -32,768, above the frame.
      {"rows wrap from the bottom to the top", [] { FbFillBox(0, 32766, 1, 4, 9); }, {{0, 0}, {0, 199}}},
  });
}

TEST_F(PrimitivesTest, BevelsLeaveCornersAndDrawTheirLinesInOrder) {
  // E = edge (1), H = innerHigh (2), L = outerLow (3), F = face (4), dot = untouched; rows
  // 10..15, columns 10..17.
  const std::vector<std::string> frame = {
      ".EEEEEE.", "EHHHHHEL", "EH....EL", "EH....EL", "EHEEEEEL", ".LLLLLL.",
  };
  const std::vector<std::string> filled = {
      ".EEEEEE.", "EHHHHHEL", "EHFFFFEL", "EHFFFFEL", "EHEEEEEL", ".LLLLLL.",
  };
  auto expect = [&](const std::vector<std::string>& rows) {
    // Counts the cells that must be painted; matching it against the total drawn rules out stray
    // pixels beyond the 8 x 6 area checked cell by cell.
    size_t marked = 0;
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 8; ++c) {
        const char cell = rows[r][c];
        const uint8_t want = cell == 'E'   ? 1
                             : cell == 'H' ? 2
                             : cell == 'L' ? 3
                             : cell == 'F' ? 4
                                           : kBackground;
        EXPECT_EQ(At(10 + c, 10 + r), want) << "row " << 10 + r << " column " << 10 + c;
        marked += cell != '.';
      }
    EXPECT_EQ(Drawn().size(), marked) << "nothing outside the box";
  };
  // The colours go in as outerLow 3, edge 1, innerHigh 2.
  FbBevelBox(10, 10, 8, 6, 3, 1, 2);
  expect(frame);
  // The filled box has to draw its own frame, not inherit the one just checked.
  Repaint();
  FbBevelFillBox(10, 10, 8, 6, 3, 1, 2, 4);
  expect(filled);
}

TEST_F(PrimitivesTest, BevelFillBoxBelowHeightFourDrawsOnlyTheFrame) {
  for (int16_t height : {3, 1, 0, -5}) {
    SCOPED_TRACE(height);
    Repaint();
    FbBevelBox(20, 20, 10, height, 3, 1, 2);
    // FbBevelBox itself supplies the expected picture, so the odd shapes at tiny heights need no
    // spelling out. The copy covers 65,536 bytes, including the 1,536 after the frame's 64,000.
    const std::vector<uint8_t> frameOnly(Back(), Back() + 0x10000);
    Repaint();
    // At height 6 the face takes 6 - 4 = 2 rows; at these heights none remain, so colour 4 must
    // leave no trace.
    FbBevelFillBox(20, 20, 10, height, 3, 1, 2, 4);
    EXPECT_TRUE(std::equal(frameOnly.begin(), frameOnly.end(), Back()));
  }
}
