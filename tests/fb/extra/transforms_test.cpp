// Whole-frame transforms of the back buffer and the in-place mirror of an image block.
#include <gtest/gtest.h>

#include <vector>

#include "fb/fb_state.h"
#include "tests/fb/extra/open_library.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each test takes a snapshot of the whole 64 KB back buffer, runs a transform and compares rows
// with the snapshot. The picture is the first 64,000 bytes; the 1,536 after it must stay as they
// were, except for the last 320, where FbScrollUp parks row 0 and FbScrollDown fetches it. SetUp's
// pattern gives row y, column x the value 3y + x modulo 256, so a row in the wrong place is
// noticed. The mirror tests work on image blocks: a width word, a height word, then the pixels.
class TransformTest : public OpenLibrary {
 protected:
  void SetUp() override {
    OpenLibrary::SetUp();
    // Every row different, and every column within a row.
    for (int i = 0; i < 65536; ++i) Back()[i] = static_cast<uint8_t>(i / 320 * 3 + i % 320);
  }
  Bytes Block() { return {Back(), Back() + 65536}; }
  // For rows that start at a multiple of 320. The parking row starts at 65,216, between rows 203
  // and 204, so the tests slice it out by hand.
  Bytes RowOf(const Bytes& b, int y) { return {b.begin() + y * 320, b.begin() + (y + 1) * 320}; }
};

TEST_F(TransformTest, FlipVerticalSwapsRowsAndTwiceRestores) {
  const Bytes before = Block();
  FbFlipVertical();
  const Bytes after = Block();
  for (int y = 0; y < 200; ++y) ASSERT_EQ(RowOf(after, y), RowOf(before, 199 - y)) << y;
  // The flip stops at the picture's end; the bytes behind it are not part of any swapped row.
  EXPECT_EQ(Bytes(after.begin() + 64000, after.end()), Bytes(before.begin() + 64000, before.end()));
  FbFlipVertical();
  EXPECT_EQ(Block(), before);
}

TEST_F(TransformTest, ScrollUpParksRowZeroAndScrollDownRestores) {
  const Bytes before = Block();
  FbScrollUp();
  const Bytes up = Block();
  for (int y = 0; y < 199; ++y) ASSERT_EQ(RowOf(up, y), RowOf(before, y + 1)) << y;
  // Nothing moves into the last row, so rows 198 and 199 are now both the old row 199.
  EXPECT_EQ(RowOf(up, 199), RowOf(before, 199));
  EXPECT_EQ(Bytes(up.begin() + 65216, up.end()), RowOf(before, 0));
  FbScrollDown();
  const Bytes down = Block();
  // Only the picture is compared: the parking row still holds the old row 0 and not its first
  // contents.
  EXPECT_EQ(Bytes(down.begin(), down.begin() + 64000), Bytes(before.begin(), before.begin() + 64000));
}

TEST_F(TransformTest, ScrollDownLosesTheLastRowAndBringsBackTheParkingRow) {
  const Bytes before = Block();
  FbScrollDown();
  const Bytes down = Block();
  // With no scroll up before it, row 0 receives whatever the parking row held.
  EXPECT_EQ(RowOf(down, 0), Bytes(before.begin() + 65216, before.end()));
  for (int y = 1; y < 200; ++y) ASSERT_EQ(RowOf(down, y), RowOf(before, y - 1)) << y;
  EXPECT_EQ(Bytes(down.begin() + 64000, down.end()), Bytes(before.begin() + 64000, before.end()));
}

TEST_F(TransformTest, IndexShiftsSaturateAndUseTheLowByte) {
  struct Case {
    bool add;
    int16_t n;
    uint8_t from, to;
  };
  // Only the low byte of n counts: 0x103 subtracts 3 (10 to 7) and 258 adds 2 (10 to 12). Results
  // stop at the ends instead of wrapping: 2 - 3 gives 0 and 254 + 2 gives 255.
  const Case cases[] = {
      {false, 3, 2, 0},    {false, 3, 200, 197}, {false, 3, 3, 0},    {false, 0x103, 10, 7},
      {true, 258, 10, 12}, {true, 2, 254, 255},  {true, 2, 255, 255}, {true, 0, 77, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.add ? "add " : "subtract ") << c.n << " to " << int(c.from));
    FbClearColor(c.from);
    // Set after the clear, as a guard just past the picture.
    Back()[64000] = 9;
    c.add ? FbAddIndex(c.n) : FbSubtractIndex(c.n);
    EXPECT_EQ(Back()[0], c.to);
    EXPECT_EQ(Back()[63999], c.to);
    EXPECT_EQ(Back()[64000], 9);
  }
}

TEST_F(TransformTest, MirrorReversesEachRow) {
  struct Case {
    uint16_t width, height;
    Bytes pixels, mirrored;
  };
  const Case cases[] = {
      {3, 1, {1, 2, 3}, {3, 2, 1}},
      {2, 2, {1, 2, 3, 4}, {2, 1, 4, 3}},
      {1, 2, {5, 6}, {5, 6}},
      {4, 0, {7, 8, 9, 10}, {7, 8, 9, 10}},
  };
  const Segment block = FbAllocBlock(64);
  for (const Case& c : cases) {
    dosmem::PokeWord(block, 0, c.width);
    dosmem::PokeWord(block, 2, c.height);
    dosmem::Write(block, 4, c.pixels.data(), static_cast<uint32_t>(c.pixels.size()));
    // A guard right behind the pixels. The block is shared by the cases, so each one writes its
    // header, pixels and guard anew.
    dosmem::Poke(block, static_cast<uint16_t>(4 + c.pixels.size()), 0xAA);
    FbMirrorImage(block, 0);
    Bytes got(c.pixels.size());
    dosmem::Read(block, 4, got.data(), static_cast<uint32_t>(got.size()));
    EXPECT_EQ(got, c.mirrored) << c.width << "x" << c.height;
    EXPECT_EQ(dosmem::PeekWord(block, 0), c.width);
    EXPECT_EQ(dosmem::Peek(block, static_cast<uint16_t>(4 + c.pixels.size())), 0xAA);
  }
}

TEST_F(TransformTest, MirrorWrapsInsideTheSegmentsWindow) {
  // A 4 x 1 image whose header sits at 65,532: its row starts at offset 0 of the window.
  const Segment seg = gFb.BufferSegment;
  // The block is the back buffer's own segment, so the result can be read through Back(). The
  // header fills the last four bytes, and 65,532 + 4 wraps to 0.
  dosmem::PokeWord(seg, 65532, 4);
  dosmem::PokeWord(seg, 65534, 1);
  const Bytes row = {1, 2, 3, 4};
  dosmem::Write(seg, 0, row.data(), 4);
  FbMirrorImage(seg, 65532);
  EXPECT_EQ(Bytes(Back(), Back() + 4), (Bytes{4, 3, 2, 1}));
}

TEST_F(TransformTest, MirrorLeavesABlockWhoseHeaderCannotBeAnImage) {
  // 257 x 255 pixels do not fit after the header in one window: the block holds no image.
  const Segment seg = gFb.BufferSegment;
  // 257 x 255 is 65,535, which still fits in 16 bits; only with the 4 header bytes does it pass
  // 65,536. Were row 0 mirrored all the same, offsets 4 to 7 would receive the pattern's 4, 3, 2,
  // 1.
  dosmem::PokeWord(seg, 0, 257);
  dosmem::PokeWord(seg, 2, 255);
  const Bytes row = {1, 2, 3, 4};
  dosmem::Write(seg, 4, row.data(), 4);
  FbMirrorImage(seg, 0);
  EXPECT_EQ(Bytes(Back() + 4, Back() + 8), row);
}

// A plain TEST, since the fixture would open the library.
TEST(TransformInert, NothingChangesBeforeTheLibraryIsOpen) {
  FbResetProgram({});
  std::string s = "\x84";
  EXPECT_EQ(FbToLatin1(s), "\x84");
  EXPECT_EQ(FbLargestFreeBlock(), 0);
  EXPECT_EQ(XmsDetect(), 0);
  dosmem::PokeWord(0x2000, 0, 2);
  dosmem::PokeWord(0x2000, 2, 1);
  // Pixels 1 and 2 in memory order; a mirror would turn the word into 0x0102.
  dosmem::PokeWord(0x2000, 4, 0x0201);
  FbMirrorImage(0x2000, 0);
  EXPECT_EQ(dosmem::PeekWord(0x2000, 4), 0x0201);
  FbScrollUp();
  FbAddIndex(1);
  FbDrawText(0, 0, 1, "A", 0x2000, 0);
  EXPECT_EQ(gFb.BufferSegment, 0);
}

}  // namespace
