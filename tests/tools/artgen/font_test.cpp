// The font file: 224 glyphs in the library's layout, every printable character drawn, no two
// alike, and the letters spaced by a clear right-hand column.
#include <fstream>
#include <iterator>
#include <map>

#include "tests/tools/artgen/art_test_support.h"

namespace arttest {
namespace {

Bytes ReadFontFile() {
  std::ifstream in(PictureDir() / "font8x8.fnt", std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Glyph(const Bytes& font, int code) {
  return Bytes(font.begin() + (code - 32) * 8, font.begin() + (code - 32) * 8 + 8);
}

// Printable ASCII and the Nordic letters the menu and the map use.
std::vector<int> DrawnCodes() {
  std::vector<int> codes;
  for (int c = 33; c <= 126; ++c) codes.push_back(c);
  for (int c : {0xC4, 0xC5, 0xD6, 0xE4, 0xE5, 0xF6}) codes.push_back(c);
  return codes;
}

TEST(Font, EveryPrintableGlyphIsDrawnAndUnlikeTheOthers) {
  const Bytes font = ReadFontFile();
  ASSERT_EQ(font.size(), 1792u);
  EXPECT_EQ(Glyph(font, ' '), Bytes(8, 0));
  std::map<Bytes, int> seen;
  for (int code : DrawnCodes()) {
    const Bytes g = Glyph(font, code);
    EXPECT_NE(g, Bytes(8, 0)) << "code " << code << " is blank";
    auto [it, fresh] = seen.emplace(g, code);
    EXPECT_TRUE(fresh) << "code " << code << " looks the same as code " << it->second;
  }
}

TEST(Font, LettersAndDigitsKeepTheirRightColumnClear) {
  const Bytes font = ReadFontFile();
  ASSERT_EQ(font.size(), 1792u);
  for (int code : DrawnCodes()) {
    const bool alnum = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
                       (code >= 'a' && code <= 'z') || code >= 0xC0;
    if (!alnum) continue;
    for (uint8_t row : Glyph(font, code)) EXPECT_EQ(row & 1, 0) << "code " << code;
  }
}

// The library reads the file and writes a string with it: "Ennätys" as the menu shows it.
TEST_F(ArtTest, LibraryDrawsTextWithTheFontFile) {
  const Segment font = FbAllocBlock(1792);
  FbLoadFont("font8x8.fnt", font, 0);
  FbClearColor(0);
  FbDrawText(0, 0, 7, "Enn\xE4tys", font, 0);
  const Bytes file = ReadFontFile();
  const std::string text = "Enn\xE4tys";
  for (size_t k = 0; k < text.size(); ++k)
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col) {
        const bool set = (Glyph(file, static_cast<unsigned char>(text[k]))[row] & (0x80 >> col)) != 0;
        EXPECT_EQ(FbGetPixel(static_cast<int16_t>(8 * k + col), static_cast<int16_t>(row)), set ? 7 : 0)
            << "character " << k << " row " << row << " column " << col;
      }
  FbFreeBlock(font);
}

}  // namespace
}  // namespace arttest
