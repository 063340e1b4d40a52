// Straight lines and circles, plotted point by point through the clipping FbPutPixel.
#include <cstdlib>

#include "fb/draw/draw_math.h"
#include "fb/fb.h"
#include "fb/fb_internal.h"

using fbdraw::WrapAdd16;

void FbLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) {
  if (!FbReady()) return;
  // The differences and the error term are kept in 32 bits. In 16 bits, end points more than
  // 32,767 apart would wrap to a short difference (a line across the whole frame from
  // -32768 to 32767 would plot two points) and ones over 16,383 apart would overflow the
  // error term and bend; within that range both give the same points. Every point lies
  // between the end points, so the 16-bit coordinates never wrap, and at most 65,536 points
  // are plotted.
  const int32_t dx = std::abs(int32_t{x2} - x1);
  const int32_t dy = std::abs(int32_t{y2} - y1);
  const int16_t sx = x2 >= x1 ? 1 : -1;
  const int16_t sy = y2 >= y1 ? 1 : -1;
  int16_t x = x1, y = y1;
  if (dx >= dy) {
    int32_t d = 2 * dy - dx;
    for (int32_t n = dx + 1; n > 0; --n) {
      FbPutPixel(x, y, colour);
      if (d < 0) {
        d += 2 * dy;
      } else {
        d += 2 * (dy - dx);
        y = WrapAdd16(y, sy);
      }
      x = WrapAdd16(x, sx);
    }
  } else {
    int32_t d = 2 * dx - dy;
    for (int32_t n = dy + 1; n > 0; --n) {
      FbPutPixel(x, y, colour);
      if (d < 0) {
        d += 2 * dx;
      } else {
        d += 2 * (dx - dy);
        x = WrapAdd16(x, sx);
      }
      y = WrapAdd16(y, sy);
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
    FbPutPixel(WrapAdd16(cx, a), WrapAdd16(cy, b), colour);
    FbPutPixel(WrapAdd16(cx, a), WrapAdd16(cy, -b), colour);
    FbPutPixel(WrapAdd16(cx, -a), WrapAdd16(cy, b), colour);
    FbPutPixel(WrapAdd16(cx, -a), WrapAdd16(cy, -b), colour);
    FbPutPixel(WrapAdd16(cx, b), WrapAdd16(cy, a), colour);
    FbPutPixel(WrapAdd16(cx, b), WrapAdd16(cy, -a), colour);
    FbPutPixel(WrapAdd16(cx, -b), WrapAdd16(cy, a), colour);
    FbPutPixel(WrapAdd16(cx, -b), WrapAdd16(cy, -a), colour);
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
