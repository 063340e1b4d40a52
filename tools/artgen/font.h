// Text drawing on a canvas with the project's own 8 x 8 font, whose glyph grids are in
// platform/window/font_glyphs.inc (the window draws its marks with them too).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/artgen/canvas.h"
#include "tools/artgen/font_bytes.h"

namespace artgen {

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
