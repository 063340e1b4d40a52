// Every picture the game loads, each drawn by its own function.
#pragma once
#include <string>
#include <vector>

#include "tools/artgen/canvas.h"

namespace artgen {

Canvas DrawGift(int kind);  // kind 1..4, 16 x 16
Canvas DrawElf();           // 16 x 32
Canvas DrawSmallGift();     // 8 x 8
Canvas DrawCap();           // 12 x 8
Canvas DrawPlayField();     // 320 x 200
Canvas DrawMenu();          // 320 x 200
Canvas DrawTitle();         // 320 x 200
Canvas DrawMap();           // 320 x 200
Canvas DrawSwatch();        // 320 x 200

struct NamedPicture {
  std::string file;  // e.g. "lahja1.pcx"
  Canvas canvas;
};
std::vector<NamedPicture> AllPictures();

// Shared scenery pieces.
void DrawPine(Canvas& c, int cx, int baseY, int height, uint32_t seed);
void DrawMoon(Canvas& c, int cx, int cy, int r);
void DrawStar(Canvas& c, int x, int y, int size);

}  // namespace artgen
