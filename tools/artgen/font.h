// The project's own 8 x 8 font: glyph grids in platform/window/font_glyphs.inc (which the window
// draws its marks with too), the 1,792-byte file form, and text drawing on a canvas.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/artgen/canvas.h"

namespace artgen {

constexpr int kFirstCode = 32;
constexpr int kGlyphCount = 224;  // codes 32..255
constexpr int kFontBytes = kGlyphCount * 8;

// 224 glyphs in code order, 8 bytes each (top row first, bit 7 the leftmost pixel).
// Codes without a drawn glyph are blank.
const std::array<uint8_t, kFontBytes>& FontBytes();
// True when glyph `code` has pixel (column, row) set.
bool GlyphPixel(int code, int column, int row);

// `text` is Latin-1. Each pixel of the font becomes a scale x scale square; cells are 8 x scale
// pixels apart.
void DrawText(Canvas& c, int x, int y, const std::string& text, uint8_t colour, int scale = 1);
int TextWidth(const std::string& text, int scale = 1);

// Large lettering: the font scaled up, filled with a vertical gradient from `fill`, lit on its
// top edges, outlined in `outline` and with a shadow `shadowDx`, `shadowDy` away.
struct FancyText {
  int scale = 3;
  Ramp fill = kGold;
  uint8_t outline = kInk;
  uint8_t shadow = kBlack;
  int shadowDx = 2, shadowDy = 2;
};
void DrawFancyText(Canvas& c, int x, int y, const std::string& text, const FancyText& style);

}  // namespace artgen
