// FbLoadPcxPalette: the marker 769 bytes before the end, the divide by 4, the 12-character name.
#include "tests/fb/pcx/pcx_test_support.h"

namespace pcxtest {
namespace {

// A palette whose entries start 255, 252, 4, 3 and go on as i mod 256.
Bytes Colours() {
  Bytes p(768);
  for (int i = 0; i < 768; ++i) p[i] = static_cast<uint8_t>(i);
  p[0] = 255, p[1] = 252, p[2] = 4, p[3] = 3;
  return p;
}

Bytes Marked(const Bytes& before) {
  Bytes b = before;
  b.push_back(0x0C);
  const Bytes c = Colours();
  b.insert(b.end(), c.begin(), c.end());
  return b;
}

struct PaletteCase {
  const char* what;
  const char* written;  // file name on disk ("" = none written)
  Bytes file;
  const char* asked;  // name passed to the loader
  bool loads;
  uint16_t offset = 0x100;
};

std::vector<PaletteCase> Cases() {
  const Bytes picture = PcxFile(Sized(2, 1), {1, 2});
  Bytes early = Marked(picture);
  early.push_back(0);  // marker now 770 bytes before the end
  Bytes late = Marked(picture);
  late.pop_back();  // marker now 768 bytes before the end
  Bytes shortFile = Marked({});
  shortFile.erase(shortFile.begin());  // 768 bytes: the marker would lie before the start
  return {
      {"after a picture", "p.pcx", Marked(picture), "p.pcx", true},
      {"exactly 769 bytes, no header", "p.pcx", Marked({}), "p.pcx", true},
      {"written across the window's end", "p.pcx", Marked(picture), "p.pcx", true, 0xFF00},
      {"13-character name opens its first 12", "abcdefgh.pcx", Marked(picture), "abcdefgh.pcxZ", true},
      {"12 characters are not cut", "abcdefgh.pc", Marked(picture), "abcdefgh.pcx", false},
      {"missing file", "", {}, "none.pcx", false},
      {"empty file", "p.pcx", {}, "p.pcx", false},
      {"shorter than 769 bytes", "p.pcx", shortFile, "p.pcx", false},
      {"marker one byte early", "p.pcx", early, "p.pcx", false},
      {"marker one byte late", "p.pcx", late, "p.pcx", false},
      {"no marker", "p.pcx", picture, "p.pcx", false},
  };
}

class Palette : public PcxTest {};

TEST_F(Palette, LoadsOnlyWithTheMarkerInPlace) {
  for (const PaletteCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    for (const char* old : {"p.pcx", "abcdefgh.pcx", "abcdefgh.pc"}) std::filesystem::remove(old);
    if (*c.written) WriteFile(c.written, c.file);
    const Segment window = FilledWindow();
    FbLoadPcxPalette(c.asked, window, c.offset);
    EXPECT_EQ(dosfile::OpenCount(), 0);

    Bytes expected(0x10000, 0x5A);
    if (c.loads) {
      const Bytes colours = Colours();
      for (int i = 0; i < 768; ++i) expected[(c.offset + i) & 0xFFFF] = colours[i] >> 2;
    }
    const Bytes got = WindowBytes(window);
    EXPECT_EQ(FirstDifference(got, expected), "");
    if (c.loads) {  // the rounding rule, spelt out
      EXPECT_EQ(got[c.offset], 63);
      EXPECT_EQ(got[c.offset + 1], 63);
      EXPECT_EQ(got[c.offset + 2], 1);
      EXPECT_EQ(got[c.offset + 3], 0);
    }
    FbFreeBlock(window);
  }
}

}  // namespace
}  // namespace pcxtest
