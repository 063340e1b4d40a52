// Straight lines and circles, plotted point by point through the clipping FbPutPixel.
#include <cstdlib>

#include "fb/draw/draw_math.h"
#include "fb/fb.h"
#include "fb/fb_internal.h"

using fbdraw::Add16;

void FbLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  if (!FbReady()) return;
  // Differences and the error term are 16-bit, as the registers hold them: end points more
  // than 32,767 apart give a shortened line, and one over 16,383 apart a bent one, but the
  // count stays at most 32,769 points, so the call always ends promptly.
  const uint16_t dx = static_cast<uint16_t>(std::abs(static_cast<int16_t>(x2 - x1)));
  const uint16_t dy = static_cast<uint16_t>(std::abs(static_cast<int16_t>(y2 - y1)));
  const int16_t sx = x2 >= x1 ? 1 : -1;
  const int16_t sy = y2 >= y1 ? 1 : -1;
  int16_t x = x1, y = y1;
  if (dx >= dy) {
    int16_t d = static_cast<int16_t>(2 * dy - dx);
    for (uint32_t n = uint32_t{dx} + 1; n > 0; --n) {
      FbPutPixel(x, y, colour);
      if (d < 0) {
        d = static_cast<int16_t>(d + 2 * dy);
      } else {
        d = static_cast<int16_t>(d + 2 * (dy - dx));
        y = Add16(y, sy);
      }
      x = Add16(x, sx);
    }
  } else {
    int16_t d = static_cast<int16_t>(2 * dx - dy);
    for (uint32_t n = uint32_t{dy} + 1; n > 0; --n) {
      FbPutPixel(x, y, colour);
      if (d < 0) {
        d = static_cast<int16_t>(d + 2 * dx);
      } else {
        d = static_cast<int16_t>(d + 2 * (dx - dy));
        x = Add16(x, sx);
      }
      y = Add16(y, sy);
    }
  }
}

void FbCircle(int16_t cx, int16_t cy, int16_t radius, int16_t colour) {
  // No test of its own that the library is ready: every point goes through FbPutPixel.
  //
  // Below radius -1, a - b starts above 1 and only grows, so the stop test would be met only
  // after the 16-bit values wrap round; such a radius asks for no circle and draws nothing.
  if (radius < -1) return;
  int16_t a = 0, b = radius;
  int16_t d = static_cast<int16_t>(3 - 2 * radius);
  for (;;) {
    FbPutPixel(Add16(cx, a), Add16(cy, b), colour);
    FbPutPixel(Add16(cx, a), Add16(cy, -b), colour);
    FbPutPixel(Add16(cx, -a), Add16(cy, b), colour);
    FbPutPixel(Add16(cx, -a), Add16(cy, -b), colour);
    FbPutPixel(Add16(cx, b), Add16(cy, a), colour);
    FbPutPixel(Add16(cx, b), Add16(cy, -a), colour);
    FbPutPixel(Add16(cx, -b), Add16(cy, a), colour);
    FbPutPixel(Add16(cx, -b), Add16(cy, -a), colour);
    const int16_t gap = static_cast<int16_t>(a - b);
    if (gap == 0 || gap == 1) return;
    // The decision term is updated with the new a, which makes the outline slightly more
    // angular than the textbook midpoint circle.
    ++a;
    if (d < 0) {
      d = static_cast<int16_t>(d + 4 * a + 6);
    } else {
      d = static_cast<int16_t>(d + 4 * (a - b) + 10);
      --b;
    }
  }
}
