// The examination tools explain pictures with: the loader's verdict, sizes, decoded pixels and
// palette, found without the library (it is closed here) and without touching memory.
#include "tests/fb/pcx/pcx_test_support.h"

namespace pcxtest {
namespace {

struct ExamineCase {
  const char* what;
  Bytes file;
  int mismatch;
  uint8_t expected;  // at a mismatch of 0..3
  uint16_t width, height;
  uint32_t decoded;
  int64_t markerAt;
  bool palette;
};

Header Changed(uint8_t Header::*field, uint8_t value) {
  Header h = Sized(2, 1);
  h.*field = value;
  return h;
}

Bytes Pairs(size_t pixels, uint8_t v) {
  Bytes b;
  for (size_t i = 0; i < pixels; ++i) b.insert(b.end(), {0xC1, v});
  return b;
}

class Examine : public PcxTest {};

TEST_F(Examine, TellsWhatTheLoaderMakesOfAFile) {
  const Bytes palette(768, 0x40);
  const std::vector<ExamineCase> cases = {
      {"empty", {}, 0, 0x0A, 0, 0, 0, -1, false},
      {"maker 0Bh", PcxFile(Changed(&Header::maker, 0x0B), {1, 2}), 0, 0x0A, 0, 0, 0, -1, false},
      {"version 3", PcxFile(Changed(&Header::version, 3), {1, 2}), 1, 5, 0, 0, 0, -1, false},
      {"encoding 0", PcxFile(Changed(&Header::encoding, 0), {1, 2}), 2, 1, 0, 0, 0, -1, false},
      {"4 bits", PcxFile(Changed(&Header::bits, 4), {1, 2}), 3, 8, 0, 0, 0, -1, false},
      {"ends inside the limits", Bytes{0x0A, 5, 1, 8, 0, 0, 0, 0, 1}, 4, 0, 0, 0, 0, -1, false},
      {"two pixels and a palette", PcxFile(Sized(2, 1), {1, 2}, palette), -1, 0, 2, 1, 2, 130, true},
      {"data ends early", PcxFile(Sized(4, 1), {0x41, 0xC3}), -1, 0, 4, 1, 1, -1, false},
      {"data longer than the input block", PcxFile(Sized(320, 200), Pairs(64000, 0xC5), palette), -1, 0, 320,
       200, 64000, 128 + 128000, true},
  };
  FbClose();
  for (const ExamineCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("e.pcx", c.file);
    const PcxExamination e = FbExaminePcx("e.pcx");
    EXPECT_TRUE(e.opened);
    EXPECT_EQ(e.fileSize, static_cast<int64_t>(c.file.size()));
    EXPECT_EQ(e.header, Bytes(c.file.begin(), c.file.begin() + std::min<size_t>(c.file.size(), 128)));
    EXPECT_EQ(e.headerMismatch, c.mismatch);
    if (c.mismatch >= 0 && c.mismatch < 4) { EXPECT_EQ(e.expected, c.expected); }
    EXPECT_EQ(e.width, c.width);
    EXPECT_EQ(e.height, c.height);
    EXPECT_EQ(e.decodedPixels, c.decoded);
    EXPECT_EQ(e.paletteMarkerAt, c.markerAt);
    EXPECT_EQ(e.hasPalette, c.palette);
    EXPECT_EQ(dosfile::OpenCount(), 0);
  }
  EXPECT_FALSE(FbExaminePcx("missing.pcx").opened);
}

// Whether the picture the loader makes is the one the header describes: one plane, lines of
// exactly the width. The loader decodes the others all the same; those who show pictures refuse them.
TEST_F(Examine, SaysWhenTheHeaderDescribesALayoutTheLoaderDoesNotFollow) {
  const struct {
    const char* what;
    uint8_t planes;
    uint16_t bytesPerLine;
    bool differs;
  } cases[] = {
      {"one plane, lines of the width", 1, 4, false},
      {"three planes (24 bits)", 3, 4, true},
      {"no plane", 0, 4, true},
      {"four planes", 4, 4, true},
      {"lines padded to 6 bytes", 1, 6, true},
      {"lines of 2 bytes", 1, 2, true},
  };
  FbClose();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Header h = Sized(4, 2);
    h.planes = c.planes;
    h.bytesPerLine = c.bytesPerLine;
    WriteFile("e.pcx", PcxFile(h, Runs(8, 1)));
    const PcxExamination e = FbExaminePcx("e.pcx");
    EXPECT_EQ(e.planes, c.planes);
    EXPECT_EQ(e.bytesPerLine, c.bytesPerLine);
    EXPECT_EQ(e.layoutDiffers, c.differs);
    EXPECT_EQ(e.decodedPixels, 8u);  // decoded all the same
  }
}

}  // namespace
}  // namespace pcxtest
