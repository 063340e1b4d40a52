// Pointer units and buttons of the window, in the mouse driver's terms.
#include "platform/window/mouse.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::window {

// Scales points between the picture's rectangle and driver units, and translates button numbers,
// keeping no state; points outside the picture land on its nearest edge.
void PixelsToMouseUnits(double px, double py, const Rect& dest, int* x, int* y) {
  double fx = (px - dest.x) * kMouseUnitsX / std::max(dest.w, 1);
  double fy = (py - dest.y) * kMouseUnitsY / std::max(dest.h, 1);
  *x = static_cast<int>(std::clamp(std::floor(fx), 0.0, kMouseUnitsX - 1.0));
  *y = static_cast<int>(std::clamp(std::floor(fy), 0.0, kMouseUnitsY - 1.0));
}

// The added half survives the floor on the way back: with dest.x 0 and dest.w 960, unit 1 gives
// 2.25, which returns as 1.5, floored to 1.
void MouseUnitsToPixels(int x, int y, const Rect& dest, double* px, double* py) {
  *px = dest.x + (x + 0.5) * dest.w / kMouseUnitsX;
  *py = dest.y + (y + 0.5) * dest.h / kMouseUnitsY;
}

int16_t MouseButtonBit(int sdlButton) {
  switch (sdlButton) {
    case 1: return 1;  // left
    case 3: return 2;  // right
    case 2: return 4;  // middle
    default: return 0;
  }
}

}  // namespace platform::window
