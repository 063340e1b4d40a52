// The project's own 8 x 8 font as bytes: its glyph grids (font_glyphs.inc) packed into the
// 1,792-byte form FbLoadFont reads. Needs nothing but itself, so that the library's build can
// make the font file for every program built on it.
#pragma once
#include <array>
#include <cstdint>

namespace artgen {

constexpr int kFirstCode = 32;
constexpr int kGlyphCount = 224;  // codes 32..255
constexpr int kFontBytes = kGlyphCount * 8;

// 224 glyphs in code order, 8 bytes each (top row first, bit 7 the leftmost pixel).
// Codes without a drawn glyph are blank.
const std::array<uint8_t, kFontBytes>& FontBytes();
// True when glyph `code` has pixel (column, row) set.
bool GlyphPixel(int code, int column, int row);

}  // namespace artgen
