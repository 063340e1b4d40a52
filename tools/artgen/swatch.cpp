// ab.pcx: all 256 colours in a labelled 16 x 16 grid, for whoever edits the pictures.
#include "tools/artgen/swatch.h"

#include "tools/artgen/font.h"

namespace artgen {

Canvas DrawSwatch() {
  Canvas c(320, 200, kBlack);
  const int left = 32, top = 16, cw = 18, ch = 11;
  const char* hex = "0123456789ABCDEF";
  for (int col = 0; col < 16; ++col) DrawText(c, left + col * cw + 5, 5, std::string(1, hex[col]), Grey(50));
  for (int row = 0; row < 16; ++row) {
    DrawText(c, 6, top + row * ch + 2, std::string(1, hex[row]) + "0", Grey(50));
    for (int col = 0; col < 16; ++col)
      c.FillRect(left + col * cw + 1, top + row * ch + 1, cw - 1, ch - 1,
                 static_cast<uint8_t>(row * 16 + col));
  }
  DrawText(c, left, 192, "30-90: GREY SCALE", Grey(40));
  return c;
}

}  // namespace artgen
