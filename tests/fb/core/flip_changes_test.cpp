// The flip copies only what changed since the last one: whatever wrote the back buffer (a
// library operation, a write through the memory functions, a file read into it) or display
// memory, the display frame after a flip is the back buffer's frame, byte for byte.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "fb/memory.h"
#include "tests/fb/extra/fli_writer.h"
#include "tests/support/headless_library_test.h"
#include "tests/support/temp_folder.h"

namespace {

// Checks the record of changed bytes that lets a flip copy less than the whole frame. The first
// test brings the two frames level, writes in one of many ways, flips and compares all the frame's
// bytes. The second changes bytes behind the library's back to see which parts a flip skips, and
// the third replaces the back buffer. The last test drives the change record directly, without a
// machine.
class FlipChanges : public testsupport::HeadlessLibraryTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HeadlessLibraryTest::SetUp());
    FbSetMode(19);
    back_ = FbBufferSegment();
    image_ = FbAllocBlock(0xFFFF);
    ASSERT_NE(image_, 0);
    for (uint32_t i = 0; i < 0x10000; ++i)
      dosmem::Poke(image_, static_cast<uint16_t>(i), static_cast<uint8_t>(i * 13 + 5));
    // Three 16 x 16 images start in the same block; their sizes go in after the pattern, which
    // would otherwise overwrite them. The one at FFF0h has room for its 4-byte header and 12
    // pixels before the segment ends.
    for (const uint16_t off : {uint16_t{0}, uint16_t{0x8000}, uint16_t{0xFFF0}}) {
      dosmem::PokeWord(image_, off, 16);
      dosmem::PokeWord(image_, static_cast<uint16_t>(off + 2), 16);
    }
  }
  // A picture in every byte of the back buffer, through the memory functions, and shown.
  void PaintAndFlip() {
    std::vector<uint8_t> bytes(0x10000);
    // i * 7 alone would repeat every 256 bytes and could hide a copy from the wrong place; with
    // the second term byte 512 holds 1 where byte 0 holds 0.
    for (uint32_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
    FbWriteMemory(back_, 0, bytes.data(), 0x10000);
    FbFlip();
  }
  static const uint8_t* Display() { return dosmem::Window(dosmem::kDisplaySegment); }
  // Offset of the first byte in which display memory and the back buffer's frame differ, or -1.
  static int FirstDifference() {
    // The frame is 320 * 200 = 64000 bytes; the rest of the 64K window is not shown and not
    // compared.
    for (int i = 0; i < 64000; ++i)
      if (Display()[i] != Back()[i]) return i;
    return -1;
  }
  Segment back_ = 0;
  Segment image_ = 0;
};

TEST_F(FlipChanges, EveryWayOfWritingTheFrameReachesTheDisplay) {
  testsupport::TempFolder dir("gr_flip_");
  const std::string fli = dir / "moving.fli";
  fliw::Save(fli, fliw::Write(fliw::MovingPicture(4)));
  const std::string picture = std::string(GR_SOURCE_DIR) + "/tests/fixtures/pcx/im_320x200.pcx";
  const Segment font = FbAllocBlock(1792);
  // The glyphs are just a pattern, since the test looks at which bytes reach the display and not
  // at legible text.
  for (uint16_t i = 0; i < 1792; ++i) FbPoke(font, i, static_cast<uint8_t>(i * 5 + 1));
  // A segment whose window starts 100 rows into the back buffer's, and one that ends in it.
  const Segment alias = static_cast<Segment>(back_ + 100 * 320 / 16);
  // Segments count in 16-byte units, so this one starts 4096 bytes under the back buffer, and its
  // offset 1000h is the frame's first byte.
  const Segment below = static_cast<Segment>(back_ - 0x100);
  const Segment display = dosmem::kDisplaySegment;
  // Zero when there is no extended memory or no handle; the case that needs it then returns
  // without writing.
  const uint16_t h = XmsDetect() != 0 ? XmsAlloc(64) : 0;
  struct Case {
    const char* name;
    std::function<void()> write;
  };
  const std::vector<Case> cases = {
      {"a pixel", [] { FbPutPixel(319, 199, 3); }},
      {"lines and boxes",
       [] {
         // The first two lines run past both ends of the frame, so their marks have to cope with
         // clipped coordinates.
         FbHLine(-5, 10, 400, 1);
         FbVLine(17, -3, 250, 2);
         FbBox(30, 40, 50, 60, 3);
         FbFillBox(310, 190, 30, 30, 4);
         FbBevelFillBox(100, 100, 40, 30, 5, 6, 7, 8);
       }},
      {"a filled triangle and a circle",
       [] {
         FbFillTriangle({10, 10}, {300, 60}, {150, 190}, 9);
         FbCircle(160, 100, 90, 10);
         FbLine(0, 0, 319, 199, 11);
       }},
      {"a sprite", [this] { FbPutImage(100, 100, image_, 0); }},
      {"a sprite across the right edge", [this] { FbPutImage(310, 50, image_, 0); }},
      {"a sprite below the frame, round to the top", [this] { FbPutImage(10, 203, image_, 0); }},
      {"a sprite whose rows cross the window's end", [this] { FbPutImage(300, 204, image_, 0); }},
      {"a sprite above the frame", [this] { FbPutImage(5, -10, image_, 0); }},
      {"a keyed sprite", [this] { FbPutImageTransparent(200, 7, image_, 0x8000, 5); }},
      {"a keyed sprite wrapping in its window",
       [this] { FbPutImageTransparent(40, 180, image_, 0xFFF0, 5); }},
      {"scaled",
       [this] {
         FbScaleImage(-7, 3, 50, 70, image_, 0);
         FbScaleImageTransparent(300, 150, 40, 90, image_, 0x8000, 5);
       }},
      {"scaled over the whole frame", [this] { FbScaleImage(0, 0, 320, 200, image_, 0); }},
      {"turned on the frame", [this] { FbRotateImage(160, 100, 0.7f, image_, 0); }},
      {"turned across the edges",
       [this] {
         // The points lie close to opposite corners, so part of each turned image falls outside
         // the frame.
         FbRotateImage(2, 3, 2.1f, image_, 0);
         FbRotateImageTransparent(318, 198, -1.0f, image_, 0x8000, 5);
       }},
      {"text", [font] { FbDrawText(300, 195, 12, "text past the edges", font, 0); }},
      {"the whole frame at once",
       [] {
         FbClearColor(77);
         FbFlipHorizontal();
       }},
      {"transforms",
       [] {
         // Six operations before one flip: the changes of each have to add to those already
         // recorded.
         FbBlur();
         FbFlipVertical();
         FbScrollUp();
         FbScrollDown();
         FbAddIndex(3);
         FbSubtractIndex(1);
       }},
      {"captured into the back buffer itself", [this] { FbGetImage(10, 10, 60, 40, back_, 50 * 320); }},
      {"an image mirrored in the back buffer",
       [this] {
         // The image is captured to row 150 of the back buffer and then mirrored in place, so
         // source and destination are the same memory.
         FbGetImage(0, 0, 30, 20, back_, 150 * 320);
         FbMirrorImage(back_, 150 * 320);
       }},
      {"a picture loaded into the back buffer", [this, picture] { FbLoadPcx(picture, back_, 0xFFFC); }},
      {"a picture loaded through another segment", [alias, picture] { FbLoadPcx(picture, alias, 0); }},
      {"animation frames",
       [fli] {
         FliPlayer player;
         ASSERT_NE(FbFliOpen(fli, player), 0);
         // The frames are drawn with no flip between them, so the single flip afterwards has to
         // cover the changes of them all.
         while (FbFliNextFrame(player) == 1) {}
         FbFliClose(player);
       }},
      {"memory writes",
       [this] {
         FbPoke(back_, 12345, 1);
         // The word straddles the frame's end: its low byte is the last pixel and its high byte is
         // already outside.
         FbPokeWord(back_, 63999, 0x0202);
         const uint8_t bytes[700] = {9};
         // Starts past the frame, and only 536 of the 700 bytes fit before the 64K window ends.
         FbWriteMemory(back_, 65000, bytes, sizeof bytes);
       }},
      {"memory writes through segments that share the back buffer's bytes",
       [alias, below] {
         // Offset 0 of this segment is row 100, column 0 of the frame.
         FbPoke(alias, 0, 1);
         const uint8_t bytes[5000] = {9};
         FbWriteMemory(alias, 62000, bytes, sizeof bytes);
         // Offset F000h here is byte 57344 of the back buffer, which lies in row 179.
         FbWriteMemory(below, 0xF000, bytes, sizeof bytes);
       }},
      {"display memory written",
       [display] {
         // The back buffer is unchanged here; the flip must still copy, because it is the display
         // that no longer matches.
         FbPoke(display, 100, 1);
         const uint8_t bytes[1000] = {9};
         FbWriteMemory(display, 20000, bytes, sizeof bytes);
       }},
      {"extended memory moved into the back buffer and display memory",
       [this, h, display] {
         if (h == 0) return;
         // The image goes out to extended memory once, then comes back to two places, one on each
         // side of the flip.
         ASSERT_EQ(XmsStore(h, image_, 0, 0, 4000), 1);
         ASSERT_EQ(XmsLoad(h, back_, 30000, 0, 4000), 1);
         ASSERT_EQ(XmsLoad(h, display, 100, 0, 2000), 1);
       }},
      {"a mode set, which clears display memory",
       [] {
         FbSetMode(3);
         FbSetMode(19);
       }},
  };
  for (const Case& c : cases) {
    // Painting again before each case makes the frames equal, so a difference found afterwards
    // comes from that case alone.
    PaintAndFlip();
    ASSERT_EQ(FirstDifference(), -1) << c.name;
    c.write();
    FbFlip();
    EXPECT_EQ(FirstDifference(), -1) << c.name;
  }
  if (h != 0) XmsFree(h);
}

// Bytes written straight into the back buffer's host memory, past the library, are not among
// the changes: that they do not reach the display shows what the flip leaves alone.
TEST_F(FlipChanges, ASpriteFlipCopiesOnlyTheSpritesRows) {
  PaintAndFlip();
  FbWaitRetrace();  // the machine presents the whole frame
  // Three bytes are made to differ from the display: one far from the sprite, one in its columns
  // but a row above, and one in its first row but to the right. They tell a whole-frame copy, a
  // row too many and a full-width copy apart.
  Back()[0] = static_cast<uint8_t>(Back()[0] + 1);
  Back()[99 * 320 + 100] = static_cast<uint8_t>(Back()[99 * 320 + 100] + 1);
  Back()[100 * 320 + 200] = static_cast<uint8_t>(Back()[100 * 320 + 200] + 1);
  FbPutImage(100, 100, image_, 0);
  // Read before the flip, which empties the record. Each row has one bit for every 16 bytes: 100 /
  // 16 = 6 and 115 / 16 = 7, so bits 6 and 7 are expected.
  const platform::FrameChanges& changes = FbChanges();
  EXPECT_EQ(changes.first, 100);
  EXPECT_EQ(changes.last, 115);
  // Columns 100..115 are the pieces of bytes 96..111 and 112..127.
  for (int y = 100; y <= 115; ++y) EXPECT_EQ(changes.rows[y], 0x3u << 6) << y;
  FbFlip();
  EXPECT_FALSE(FbChanges().Any());
  // The three bytes still differ, so the flip left their pieces alone.
  EXPECT_NE(Display()[0], Back()[0]);
  EXPECT_NE(Display()[99 * 320 + 100], Back()[99 * 320 + 100]);
  EXPECT_NE(Display()[100 * 320 + 200], Back()[100 * 320 + 200]);
  for (int y = 100; y < 116; ++y)
    EXPECT_EQ(std::memcmp(Display() + y * 320 + 100, Back() + y * 320 + 100, 16), 0);
  // The machine was told what changed, for a presenter that shows only that.
  EXPECT_EQ(Machine().DisplayChanges().first, 100);
  EXPECT_EQ(Machine().DisplayChanges().last, 115);
}

// A new back buffer, or none, has nothing in common with the display: the next flip is whole.
TEST_F(FlipChanges, ANewBackBufferIsFlippedWhole) {
  // Starts with equal frames and no pending changes, so what follows is due to the new buffer.
  PaintAndFlip();
  FbAllocBuffer();
  FbClearColor(5);
  FbFlip();
  EXPECT_EQ(FirstDifference(), -1);
  // With nothing drawn after this allocation, the flag can only come from the allocation itself.
  FbAllocBuffer();
  EXPECT_TRUE(FbChanges().whole);
}

// A row is 20 pieces of 16 bytes, one bit each, with the leftmost in bit 0. An empty record has
// first = 200 and last = -1, so that the first mark can lower one and raise the other.
TEST(FrameChangesRecord, MarksThePiecesOfEveryByteAndNoMore) {
  struct Case {
    const char* name;
    uint32_t offset, count;
    int first, last;
    // Masks for the two end rows only; rows strictly between them must be whole. In "four rows",
    // bytes 940 to 1600 run from column 300 of row 2 (bits 18 and 19) to column 0 of row 5 (bit
    // 0).
    uint32_t firstRow, lastRow;
  };
  const Case cases[] = {
      {"one byte", 0, 1, 0, 0, 0x1, 0x1},
      {"the last byte of a piece and the first of the next", 15, 2, 0, 0, 0x3, 0x3},
      {"the row's last byte", 319, 1, 0, 0, 1u << 19, 1u << 19},
      {"across a row's end", 318, 4, 0, 1, 1u << 19, 0x1},
      {"four rows", 640 + 300, 661, 2, 5, 0x3u << 18, 0x1},
      {"the frame's last byte", 63999, 1, 199, 199, 1u << 19, 1u << 19},
      {"into the tail, which is not the frame's", 63990, 2000, 199, 199, 1u << 19, 1u << 19},
      {"only the tail", 64000, 100, 200, -1, 0, 0},
  };
  for (const Case& c : cases) {
    platform::FrameChanges changes;
    changes.MarkBytes(c.offset, c.count);
    EXPECT_EQ(changes.first, c.first) << c.name;
    EXPECT_EQ(changes.last, c.last) << c.name;
    // An empty record has no end rows, and -1 must not be used as an index.
    if (c.last < 0) continue;
    EXPECT_EQ(changes.rows[c.first], c.firstRow) << c.name;
    EXPECT_EQ(changes.rows[c.last], c.lastRow) << c.name;
    for (int y = c.first + 1; y < c.last; ++y)
      EXPECT_EQ(changes.rows[y], platform::FrameChanges::kWholeRow) << c.name;
  }
  platform::FrameChanges block;
  // The columns are 5 to 24, which touch pieces 0 and 1 and give the mask 3h.
  block.MarkBlock(198 * 320 + 5, 20, 16);  // past the last row: only rows 198 and 199
  EXPECT_EQ(block.first, 198);
  EXPECT_EQ(block.last, 199);
  EXPECT_EQ(block.rows[199], 0x3u);
  block.Clear();
  EXPECT_FALSE(block.Any());
  // Clearing has to empty the row masks as well as the range, or old bits would join the next
  // marks.
  EXPECT_EQ(block.rows[199], 0u);
}

}  // namespace
