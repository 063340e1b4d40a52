// The 8 x 8 font's glyphs packed from their grids.
#include "tools/artgen/font_bytes.h"

namespace artgen {
namespace {

struct GlyphGrid {
  int code;
  const char* rows;  // 8 rows of 8 characters, top row first
};

const GlyphGrid kGlyphs[] = {
#include "platform/window/font_glyphs.inc"
};

// Every grid's code must lie in 32..255, since nothing checks it before it becomes an index; a
// repeated code overwrites the earlier glyph.
std::array<uint8_t, kFontBytes> Pack() {
  std::array<uint8_t, kFontBytes> bytes{};
  for (const GlyphGrid& g : kGlyphs) {
    for (int row = 0; row < 8; ++row) {
      uint8_t b = 0;
      for (int col = 0; col < 8; ++col)
        if (g.rows[row * 8 + col] == 'X') b |= static_cast<uint8_t>(0x80 >> col);
      // Code 65, row 2 lands at (65 - 32) * 8 + 2 = 266.
      bytes[(g.code - kFirstCode) * 8 + row] = b;
    }
  }
  return bytes;
}

}  // namespace

const std::array<uint8_t, kFontBytes>& FontBytes() {
  // Packed once, on the first call; the reference stays valid afterwards.
  static const std::array<uint8_t, kFontBytes> bytes = Pack();
  return bytes;
}

bool GlyphPixel(int code, int column, int row) {
  // Must precede the lookup, which would otherwise index outside the array.
  if (code < kFirstCode || code > 255 || column < 0 || column > 7 || row < 0 || row > 7) return false;
  return (FontBytes()[(code - kFirstCode) * 8 + row] & (0x80 >> column)) != 0;
}

}  // namespace artgen
