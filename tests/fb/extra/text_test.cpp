// 8 x 8 text: loading a font file, drawing with it (wrapping inside the back buffer), and the
// Nordic letters moved to Latin-1.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "tests/fb/extra/open_library.h"

namespace {

// 224 glyphs of 8 bytes, one byte a row, for the codes 32 to 255.
constexpr int kFontBytes = 1792;

class TextTest : public OpenLibrary {
 protected:
  void SetUp() override {
    OpenLibrary::SetUp();
    font_ = FbAllocBlock(kFontBytes);
    ASSERT_NE(font_, 0);
    dosmem::Fill(font_, 0, 0, kFontBytes);
  }
  // The code must be 32 or more, since the font starts at the space. Row 7 of 'A' (65) goes to
  // byte 33 * 8 + 7 = 271. Rows not given keep what the block held, which is zero after SetUp.
  void SetGlyph(uint8_t code, const std::vector<uint8_t>& rows) {
    for (size_t r = 0; r < rows.size(); ++r)
      dosmem::Poke(font_, static_cast<uint16_t>((code - 32) * 8 + r), rows[r]);
  }
  int Pixel(int x, int y) { return Back()[y * 320 + x]; }
  // Counts over the whole 64 KB segment, not just the 64,000 bytes of a 320 x 200 picture, so a
  // stray write below the last row shows too. A pixel drawn in colour 0 is not counted.
  int Changed() {
    int n = 0;
    for (int i = 0; i < 65536; ++i) n += Back()[i] != 0;
    return n;
  }
  void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a test loads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  Segment font_ = 0;
};

TEST_F(TextTest, LoadFontReadsTheFileOnceAndClosesIt) {
  std::vector<uint8_t> bytes(2000);
  // File byte 1792 comes out as 1, because 1792 * 13 is a multiple of 256; a load that read too
  // far would therefore replace the EEh marker.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
  const std::string path = TempPath("f.fnt");
  WriteFile(path, bytes);
  dosmem::Poke(font_, kFontBytes, 0xEE);  // the byte after the font
  FbLoadFont(path, font_, 0);
  for (int i = 0; i < kFontBytes; ++i)
    ASSERT_EQ(dosmem::Peek(font_, static_cast<uint16_t>(i)), bytes[i]) << i;
  EXPECT_EQ(dosmem::Peek(font_, kFontBytes), 0xEE);
  EXPECT_EQ(dosfile::OpenCount(), 0);
}

TEST_F(TextTest, LoadFontMissingOrShortFile) {
  FbLoadFont(TempPath("missing.fnt"), font_, 0);
  for (int i = 0; i < kFontBytes; ++i) ASSERT_EQ(dosmem::Peek(font_, static_cast<uint16_t>(i)), 0);
  const std::string path = TempPath("short.fnt");
  WriteFile(path, {1, 2, 3});
  // A filler found nowhere in the file shows where the load stopped: the three bytes that exist
  // arrive, and the fourth keeps 44h.
  dosmem::Fill(font_, 0, 0x44, kFontBytes);
  FbLoadFont(path, font_, 0);
  EXPECT_EQ(dosmem::Peek(font_, 2), 3);
  EXPECT_EQ(dosmem::Peek(font_, 3), 0x44);
  EXPECT_EQ(dosfile::OpenCount(), 0);
}

// Whether text will be drawn is a status the caller can read: a whole font sets it, and every
// later load that is not whole (a missing file, a short one) clears it again, as closing does.
TEST_F(TextTest, TheFontStatusSaysWhetherTheLastLoadReadAWholeFont) {
  WriteFile(TempPath("whole.fnt"), std::vector<uint8_t>(kFontBytes, 0x18));
  WriteFile(TempPath("long.fnt"), std::vector<uint8_t>(kFontBytes + 1, 0x18));
  WriteFile(TempPath("short.fnt"), std::vector<uint8_t>(kFontBytes - 1, 0x18));
  // Each load that fails follows one that succeeded, so the status bit has to be cleared and not
  // merely left unset.
  const struct {
    const char* file;
    bool whole;
  } loads[] = {{"whole.fnt", true},
               {"missing.fnt", false},
               {"long.fnt", true},
               {"short.fnt", false},
               {"whole.fnt", true}};
  EXPECT_EQ(FbStatus() & kFbStatusFont, 0) << "no font before the first load";
  for (const auto& load : loads) {
    SCOPED_TRACE(load.file);
    FbLoadFont(TempPath(load.file), font_, 0);
    EXPECT_EQ((FbStatus() & kFbStatusFont) != 0, load.whole);
    EXPECT_EQ(FbStatus() & kFbStatusReady, kFbStatusReady);
  }
  FbShutdown();
  EXPECT_EQ(FbStatus(), 0);
}

TEST_F(TextTest, SetBitsDrawTheColoursLowByteAndClearBitsLeaveThePixel) {
  // The high bit is the leftmost pixel: 80h draws x = 20 on row 10, and 81h draws x = 20 and x =
  // 27 on row 17.
  SetGlyph('A', {0x80, 0, 0, 0, 0, 0, 0, 0x81});
  Back()[10 * 320 + 21] = 5;
  FbDrawText(20, 10, 0x1234, "A", font_, 0);
  EXPECT_EQ(Pixel(20, 10), 0x34);
  EXPECT_EQ(Pixel(21, 10), 5);
  EXPECT_EQ(Pixel(20, 17), 0x34);
  EXPECT_EQ(Pixel(27, 17), 0x34);
  // Three pixels drawn, and the one set to 5 beforehand.
  EXPECT_EQ(Changed(), 4);
}

TEST_F(TextTest, CellsAreEightPixelsApartAndControlCodesOnlyAdvance) {
  SetGlyph('B', {0xFF});
  // The literal is split because a hex escape takes every hex digit that follows: 1Fh and 'B'
  // written together would read as 1FBh.
  FbDrawText(0, 0, 1,
             std::string("B\x01\x1F"
                         "B"),
             font_, 0);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(x, 0), 1);
  // The two control codes take up the cells at x = 8 and x = 16.
  for (int x = 8; x < 24; ++x) EXPECT_EQ(Pixel(x, 0), 0) << x;
  for (int x = 24; x < 32; ++x) EXPECT_EQ(Pixel(x, 0), 1);
  EXPECT_EQ(Changed(), 16);
  FbDrawText(0, 50, 1, "", font_, 0);
  EXPECT_EQ(Changed(), 16);
}

TEST_F(TextTest, CellPastTheRightEdgeContinuesOnTheRowBelow) {
  SetGlyph('C', {0xFF, 0xFF});
  // Glyph row 0 covers offsets 316 to 323, and 320 is x = 0 of row 1. Glyph row 1 starts at 636
  // and runs on into row 2 in the same way.
  FbDrawText(316, 0, 2, "C", font_, 0);
  for (int x = 316; x < 320; ++x) EXPECT_EQ(Pixel(x, 0), 2);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(x, 1), 2);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(x, 2), 2) << "glyph row 1's right half";
  EXPECT_EQ(Changed(), 16);
}

TEST_F(TextTest, OffsetsWrapInsideTheBackBuffer) {
  // Row 204 starts at offset 65,280; glyph row 1 lands at 65,600, which wraps to 64.
  SetGlyph('D', {0x80, 0x80});
  FbDrawText(0, 204, 3, "D", font_, 0);
  EXPECT_EQ(Back()[65280], 3);
  EXPECT_EQ(Back()[64], 3);
  EXPECT_EQ(Changed(), 2);
}

TEST_F(TextTest, GlyphsAreFoundAtTheFontOffset) {
  // A font placed at offset 100 of its block; the byte before it must not be taken for a glyph.
  const Segment block = FbAllocBlock(2000);
  dosmem::Fill(block, 0, 0xFF, 2000);
  dosmem::Fill(block, 100, 0, kFontBytes);
  // The last byte of the last glyph, 1791 bytes into the font; 01h is its rightmost pixel, so it
  // lands at (7, 7).
  dosmem::Poke(block, static_cast<uint16_t>(100 + (255 - 32) * 8 + 7), 0x01);
  FbDrawText(0, 0, 4, "\xFF", block, 100);
  EXPECT_EQ(Pixel(7, 7), 4);
  EXPECT_EQ(Changed(), 1);
}

TEST_F(TextTest, ProjectFontDrawsALetterInsideItsCell) {
  const std::string path = std::string(GR_BINARY_DIR) + "/pictures/font8x8.fnt";
  // Opened at its end, so that tellg gives the file's size.
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  if (!f) GTEST_SKIP() << path << " is made by the pictures target";
  ASSERT_EQ(f.tellg(), kFontBytes);
  FbLoadFont(path, font_, 0);
  FbDrawText(8, 8, 15, "A", font_, 0);
  int inCell = 0;
  for (int y = 8; y < 16; ++y)
    for (int x = 8; x < 16; ++x) inCell += Pixel(x, y) == 15;
  EXPECT_GT(inCell, 8);
  // Equal counts mean that nothing was drawn outside the cell.
  EXPECT_EQ(Changed(), inCell);
  // A space has no set bits.
  FbDrawText(40, 40, 15, " ", font_, 0);
  EXPECT_EQ(Changed(), inCell);
}

TEST_F(TextTest, Latin1ConvertsTheSixLettersOnce) {
  // E4h is itself what 84h turns into, so it must pass through unchanged; 81h is not one of the
  // six. The literal is split before 'A', which is a hex digit and would join the escape for 8Fh.
  std::string s =
      "\x84\x94\x86\x8E\x99\x8F"
      "A\xE4\x81";
  std::string& r = FbToLatin1(s);
  // The string is changed in place, and the caller gets the same object back.
  EXPECT_EQ(&r, &s);
  EXPECT_EQ(s,
            "\xE4\xF6\xE5\xC4\xD6\xC5"
            "A\xE4\x81");
  std::string t = "\x84\x41\x99";
  EXPECT_EQ(FbToLatin1(t), "\xE4\x41\xD6");
}

}  // namespace
