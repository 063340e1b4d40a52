// Text drawing on a canvas with the 8 x 8 font.
#include "tools/artgen/font.h"

namespace artgen {

int TextWidth(const std::string& text, int scale) { return static_cast<int>(text.size()) * 8 * scale; }

void DrawText(Canvas& c, int x, int y, const std::string& text, uint8_t colour, int scale) {
  for (size_t k = 0; k < text.size(); ++k) {
    int code = static_cast<unsigned char>(text[k]);
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if (GlyphPixel(code, col, row))
          c.FillRect(x + (static_cast<int>(k) * 8 + col) * scale, y + row * scale, scale, scale, colour);
  }
}

void DrawFancyText(Canvas& c, int x, int y, const std::string& text, const FancyText& s) {
  // Render the letters' mask first, so outline and shadow can be derived from it.
  const int w = TextWidth(text, s.scale), h = 8 * s.scale;
  Canvas mask(w + 2, h + 2, 0);
  DrawText(mask, 1, 1, text, 1, s.scale);
  auto on = [&](int mx, int my) { return mask.Get(mx, my) == 1; };
  // Shadow: the outlined shape, offset.
  for (int my = 0; my < mask.height; ++my)
    for (int mx = 0; mx < mask.width; ++mx) {
      bool grown = on(mx, my) || on(mx - 1, my) || on(mx + 1, my) || on(mx, my - 1) || on(mx, my + 1);
      if (grown) c.Set(x - 1 + mx + s.shadowDx, y - 1 + my + s.shadowDy, s.shadow);
    }
  for (int my = 0; my < mask.height; ++my)
    for (int mx = 0; mx < mask.width; ++mx) {
      int px = x - 1 + mx, py = y - 1 + my;
      if (on(mx, my)) {
        double t = 1.0 - static_cast<double>(my - 1) / (h - 1);  // light at the top
        t = 0.25 + 0.7 * t;
        if (!on(mx, my - 1) || !on(mx - 1, my))
          t = 1.0;  // lit top and left edges
        else if (!on(mx, my + 1) || !on(mx + 1, my))
          t *= 0.55;  // shaded lower and right edges
        c.Set(px, py, Dither(s.fill, t, px, py));
      } else if (on(mx - 1, my) || on(mx + 1, my) || on(mx, my - 1) || on(mx, my + 1)) {
        c.Set(px, py, s.outline);
      }
    }
}

}  // namespace artgen
