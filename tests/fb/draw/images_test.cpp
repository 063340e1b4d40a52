// Image blocks in and out of the back buffer: unclipped placement that wraps inside the
// block, the keyed copy, capture clamped to the frame, and the two whole-frame transforms.
#include <vector>

#include "tests/fb/draw/draw_fixture.h"

namespace {

// Copies the full 65,536 bytes, the hidden tail included, so a comparison also catches writes
// outside the frame.
std::vector<uint8_t> Snapshot(const uint8_t* window) { return {window, window + 0x10000}; }

int CountDifferences(const std::vector<uint8_t>& before, const uint8_t* window) {
  int n = 0;
  for (size_t i = 0; i < before.size(); ++i) n += before[i] != window[i];
  return n;
}

// Each pixel is the low byte of 7x + 13y, so (1, 0) holds 7, (0, 1) holds 13 and (319, 199) holds
// 4820 mod 256 = 212. Steps along a row and down a column differ, which exposes a shifted copy.
// The tail is not written.
void FillPattern(uint8_t* frame) {
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) frame[y * 320 + x] = static_cast<uint8_t>(x * 7 + y * 13);
}

}  // namespace

TEST_F(DrawTest, PutImageWrapsInsideTheBackBuffer) {
  struct Case {
    const char* name;
    int16_t x, y;
    uint16_t w, h;
    uint16_t firstOffset;  // where the image's first row starts; each next row 320 bytes on
  };
  // firstOffset is y * 320 + x kept to 16 bits: 100 * 320 + 310 = 32310, while row -2 gives -640,
  // which wraps to 64896, and x = -3 gives 65533.
  const Case cases[] = {
      {"past the right edge: on into the next row", 310, 100, 16, 16, 32310},
      {"last two rows into the hidden tail", 0, 198, 10, 4, 63360},
      {"first two rows above the frame, in the tail", 0, -2, 10, 4, 64896},
      {"further above: the bottom rows of the frame", 0, -10, 10, 4, 62336},
      {"negative x: starts at the end of the block", -3, 0, 10, 4, 65533},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Repaint();
    const Segment image = MakeImage(c.w, c.h, Numbered);
    FbPutImage(c.x, c.y, image, 0);
    for (int i = 0; i < c.h; ++i)
      for (int j = 0; j < c.w; ++j)
        ASSERT_EQ(Back()[static_cast<uint16_t>(c.firstOffset + 320 * i + j)], Numbered(i, j))
            << "row " << i << " column " << j;
    // Numbered stays within 1 to 200 and so never equals the background 0xEE. Each pixel drawn
    // therefore counts as one difference, and a larger count would mean a stray write.
    EXPECT_EQ(CountDifferences(std::vector<uint8_t>(0x10000, kBackground), Back()), c.w * c.h);
    FbFreeBlock(image);
  }
  // The first case as frame positions.
  Repaint();
  FbPutImage(310, 100, MakeImage(16, 16, Numbered), 0);
  // Columns 0 to 9 fit at x 310 to 319; columns 10 to 15 run on to x 0 to 5 one row lower, hence
  // rows 101 to 116.
  EXPECT_EQ(Drawn(), Join({Rect(310, 319, 100, 115), Rect(0, 5, 101, 116)}));
}

TEST_F(DrawTest, PutImageCopiesColourZeroAndTheKeyedCopySkipsIt) {
  auto checker = [](int i, int j) { return static_cast<uint8_t>((i + j) % 2 ? 5 : 0); };
  const Segment image = MakeImage(4, 3, checker);
  FbPutImage(20, 30, image, 0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(At(20 + j, 30 + i), checker(i, j));

  Repaint();
  // A comparison with the whole word 0x1200 would match no pixel and copy the zeros as well.
  FbPutImageTransparent(20, 30, image, 0, 0x1200);  // only the low byte names the key
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(At(20 + j, 30 + i), (i + j) % 2 ? 5 : kBackground);
  // Half of the 4 x 3 checker is colour 5.
  EXPECT_EQ(Drawn().size(), 6u);
}

TEST_F(DrawTest, ImagesWithoutRowsOrColumnsDrawNothing) {
  struct Case {
    const char* name;
    uint16_t w, h;
    bool keyed;
  };
  // The 16-bit counters would run 65,536 times from 0 through whatever follows the block.
  const Case cases[] = {
      {"opaque, no rows", 5, 0, false},
      {"opaque, no columns", 0, 5, false},
      {"keyed, no rows", 5, 0, true},
      {"keyed, no columns", 0, 5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With no pixels to store, the slack begins right after the header, so a loop that ran on
    // would draw 0xA5 bytes and show up in the count.
    const Segment image = MakeImage(c.w, c.h, Numbered, 64);
    if (c.keyed)
      FbPutImageTransparent(100, 100, image, 0, 1);
    else
      FbPutImage(100, 100, image, 0);
    EXPECT_EQ(CountDifferences(std::vector<uint8_t>(0x10000, kBackground), Back()), 0);
    FbFreeBlock(image);
  }
}

TEST_F(DrawTest, HeadersClaimingMorePixelsThanTheirWindowDrawNothing) {
  // Such a header can only come from memory that holds no image; drawing it would sweep the
  // window millions of times.
  const Segment image = MakeImage(4, 4, Numbered);
  // After the 4-byte header a window has room for 65,532 pixels. 257 x 255 is 65,535 and 65533 x 1
  // is one too many. The product of 65535 x 65535 has 1 as its low 16 bits, so a check done in 16
  // bits would let it through.
  for (auto [w, h] : {std::pair<uint16_t, uint16_t>{65535, 65535}, {257, 255}, {65533, 1}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    dosmem::PokeWord(image, 0, w);
    dosmem::PokeWord(image, 2, h);
    FbPutImage(10, 10, image, 0);
    FbPutImageTransparent(10, 10, image, 0, 0);
    FbScaleImage(10, 10, 20, 20, image, 0);
    FbRotateImage(100, 100, 0.5f, image, 0);
    EXPECT_EQ(CountDifferences(std::vector<uint8_t>(0x10000, kBackground), Back()), 0);
  }
  // 65,532 pixels still fit after the header, and draw.
  dosmem::PokeWord(image, 0, 65532);
  dosmem::PokeWord(image, 2, 1);
  FbPutImage(0, 0, image, 0);
  // Most of these pixels come from beyond the small block, so the test asks only that something
  // was drawn, not what.
  EXPECT_NE(CountDifferences(std::vector<uint8_t>(0x10000, kBackground), Back()), 0);
}

TEST_F(DrawTest, ScaleTargetsBeyondSixteenBackBuffersDrawNothing) {
  const Segment image = MakeImage(4, 4, Numbered);
  FbScaleImage(0, 0, 32767, 32767, image, 0);
  // The limit is 16 * 65,536 = 1,048,576 target pixels, which is exactly 1024 x 1024. One more
  // column makes 1,049,600 and is refused; the call below sits on the limit and draws.
  FbScaleImage(0, 0, 1025, 1024, image, 0);
  EXPECT_EQ(CountDifferences(std::vector<uint8_t>(0x10000, kBackground), Back()), 0);
  FbScaleImage(0, 0, 1024, 1024, image, 0);
  EXPECT_NE(CountDifferences(std::vector<uint8_t>(0x10000, kBackground), Back()), 0);
}

TEST_F(DrawTest, ImageReadsWrapInsideTheirOwnWindow) {
  // A block that fills its whole window, with the header in its last 4 bytes and the pixels
  // from offset 0, as the game places full-screen pictures.
  const Segment block = FbAllocBlock(0xFFFF);
  ASSERT_NE(block, 0);
  dosmem::Fill(block, 0, 0x33, 0x10000);
  // The width goes to FFFCh and the height to FFFEh; the pixel data would follow at 10000h, which
  // wraps to offset 0. The 0x33 fill makes a read from any other place visible.
  dosmem::PokeWord(block, 0xFFFC, 3);
  dosmem::PokeWord(block, 0xFFFE, 2);
  const uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
  dosmem::Write(block, 0, pixels, 6);
  FbPutImage(50, 60, block, 0xFFFC);
  EXPECT_EQ(Drawn(), Rect(50, 52, 60, 61));
  EXPECT_EQ(At(50, 60), 1);
  EXPECT_EQ(At(52, 61), 6);
  Repaint();
  // Key 3 matches just the last pixel of the first row, so (52, 60) stays background and five of
  // the six are drawn.
  FbPutImageTransparent(50, 60, block, 0xFFFC, 3);
  EXPECT_EQ(Drawn().size(), 5u);
  EXPECT_EQ(At(52, 60), kBackground);
  EXPECT_EQ(At(50, 61), 4);
}

TEST_F(DrawTest, GetImageClampsTheRectangleAndCopiesOneRowMore) {
  FillPattern(Back());
  const Segment block = FbAllocBlock(0xFFFF);
  ASSERT_NE(block, 0);
  struct Case {
    const char* name;
    int16_t x, y, w, h;
    int fromX, fromY;
    uint16_t storedW, storedH;
  };
  // A negative corner moves to 0 without shrinking the size, so -5 with width 3 still stores 3.
  // After that the width is at most 319 - x and the height at most 199 - y: from (300, 190), 50 x
  // 50 becomes 19 x 9.
  const Case cases[] = {
      {"near the bottom-right corner", 300, 190, 50, 50, 300, 190, 19, 9},
      {"the widest capture never includes column 319", 0, 0, 320, 200, 0, 0, 319, 199},
      {"above-left of the frame", -5, -5, 3, 3, 0, 0, 3, 3},
      // x + width passes 32,767; the limit still applies.
      {"a width that overflows 16 bits when added", 100, 0, 32700, 1, 100, 0, 219, 1},
      {"on the last column: no width", 319, 10, 5, 0, 319, 10, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dosmem::Fill(block, 0, 0x5A, 0x10000);
    FbGetImage(c.x, c.y, c.w, c.h, block, 0);
    EXPECT_EQ(dosmem::PeekWord(block, 0), c.storedW);
    EXPECT_EQ(dosmem::PeekWord(block, 2), c.storedH);
    uint32_t off = 4;
    // The `<=` covers the extra row, which is copied but not counted in the stored height.
    for (int i = 0; i <= c.storedH; ++i)
      for (int j = 0; j < c.storedW; ++j, ++off)
        ASSERT_EQ(dosmem::Peek(block, static_cast<uint16_t>(off)), At(c.fromX + j, c.fromY + i))
            << "row " << i << " column " << j;
    // With a stored width of 0, off is still 4, so this also checks that nothing but the header
    // was written.
    EXPECT_EQ(dosmem::Peek(block, static_cast<uint16_t>(off)), 0x5A) << "nothing after the last row";
  }
}

TEST_F(DrawTest, GetImageWithANegativeSizeLeavesTheBlockAlone) {
  const Segment block = MakeImage(2, 2, Numbered);
  // The header and first pixel made by MakeImage must survive, so a negative size is refused
  // before the header is written, not clamped to 0.
  const int16_t sizes[][2] = {{-1, 5}, {5, -1}, {-32768, -32768}};
  for (const auto& s : sizes) {
    FbGetImage(10, 10, s[0], s[1], block, 0);
    EXPECT_EQ(dosmem::PeekWord(block, 0), 2);
    EXPECT_EQ(dosmem::PeekWord(block, 2), 2);
    EXPECT_EQ(dosmem::Peek(block, 4), Numbered(0, 0));
  }
}

TEST_F(DrawTest, GetImageWritesWrapInsideTheBlockWindow) {
  const Segment block = FbAllocBlock(0xFFFF);
  // A second block as a guard: its bytes must stay 0x5A if the capture wraps instead of running
  // past the window.
  const Segment after = FbAllocBlock(16);
  ASSERT_NE(block, 0);
  ASSERT_NE(after, 0);
  dosmem::Fill(block, 0, 0x5A, 0x10000);
  dosmem::Fill(after, 0, 0x5A, 16);
  Set(10, 10, 1), Set(11, 10, 2), Set(10, 11, 3), Set(11, 11, 4);
  // The width lands at FFFEh, the height at 0 and the pixels from 2. A height of 1 still copies
  // two rows, hence the four bytes checked below.
  FbGetImage(10, 10, 2, 1, block, 0xFFFE);  // header across the end of the window
  EXPECT_EQ(dosmem::PeekWord(block, 0xFFFE), 2);
  EXPECT_EQ(dosmem::PeekWord(block, 0), 1);
  const uint8_t rows[4] = {1, 2, 3, 4};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(dosmem::Peek(block, static_cast<uint16_t>(2 + k)), rows[k]);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(dosmem::Peek(after, static_cast<uint16_t>(k)), 0x5A);
}

TEST_F(DrawTest, CapturedImagePutBackRedrawsOnlyItsCountedRows) {
  FillPattern(Back());
  const std::vector<uint8_t> original = Snapshot(Back());
  // 4 header bytes plus 19 columns by 10 rows: the clamped height is 9, and the extra row needs
  // room too. Sizing the block from the stored height would leave it 19 bytes short.
  const Segment block = FbAllocBlock(4 + 19 * 10);
  FbGetImage(300, 190, 50, 50, block, 0);
  // Wipes the captured area, so a pixel that matches the original again was put there by
  // FbPutImage.
  FbFillBox(290, 180, 30, 20, 0);
  FbPutImage(300, 190, block, 0);
  for (int y = 190; y <= 199; ++y)
    for (int x = 300; x <= 319; ++x) {
      // Column 319 was never captured. Row 199 was, as the extra row, but the header counts 9
      // rows, so it is not drawn back.
      const bool restored = y <= 198 && x <= 318;
      EXPECT_EQ(At(x, y), restored ? original[y * 320 + x] : 0) << XY{x, y};
    }
}

TEST_F(DrawTest, FlipHorizontalMirrorsEachRowAndTwiceRestores) {
  FillPattern(Back());
  const std::vector<uint8_t> original = Snapshot(Back());
  FbFlipHorizontal();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(At(319 - x, y), original[y * 320 + x]) << XY{x, y};
  // FillPattern leaves the tail at the background colour from Repaint, so a single changed byte
  // there would be counted.
  EXPECT_EQ(TailChanges(), 0);
  FbFlipHorizontal();
  EXPECT_EQ(Snapshot(Back()), original);
}

TEST_F(DrawTest, BlurAveragesInPlaceAcrossRowEnds) {
  std::memset(Back(), 0, 64000);
  Set(10, 10, 100);
  Set(0, 51, 200);
  FbBlur();
  struct Case {
    XY at;
    int value;
  };
  // Left and upper neighbours are already smoothed when a pixel is reached: (11, 9) sees the
  // new 25 at (10, 9), where a two-buffer filter would see 0.
  const Case cases[] = {
      {{10, 9}, 25},
      {{11, 9}, 6},
      {{12, 9}, 1},
      {{13, 9}, 0},
      {{9, 10}, 25},
      {{10, 10}, 12},
      {{11, 10}, 4},
      // Column 319's right neighbour is the first pixel of the row below, and column 0's
      // left neighbour the last pixel of the row above.
      {{319, 50}, 50},
      {{0, 51}, 25},
  };
  for (const auto& c : cases) EXPECT_EQ(At(c.at.x, c.at.y), c.value) << c.at;
}

TEST_F(DrawTest, BlurKeepsAFlatFrameAndTheFirstAndLastRows) {
  // Four neighbours of 77 add up to 308, more than a byte holds, so the sum must be kept wider for
  // the average to come back as 77.
  std::memset(Back(), 77, 64000);
  FbBlur();
  for (int off = 0; off < 64000; ++off) ASSERT_EQ(Back()[off], 77) << off;

  FillPattern(Back());
  const std::vector<uint8_t> original = Snapshot(Back());
  FbBlur();
  EXPECT_TRUE(std::equal(original.begin(), original.begin() + 320, Back()));
  // Runs from offset 63,680 to the end of the block, so one comparison covers the last row and the
  // 1,536 bytes behind it.
  EXPECT_TRUE(std::equal(original.begin() + 199 * 320, original.end(), Back() + 199 * 320))
      << "row 199 and the tail";
}
