// Scenery shared by the big pictures: pines, the moon, stars.
#pragma once
#include <cstdint>

#include "tools/artgen/canvas.h"

namespace artgen {

void DrawPine(Canvas& c, int cx, int baseY, int height, uint32_t seed);
void DrawMoon(Canvas& c, int cx, int cy, int r);
void DrawStar(Canvas& c, int x, int y, int size);

}  // namespace artgen
