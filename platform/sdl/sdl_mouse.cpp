// Pointer units, buttons and ranges of the SDL machine's mouse driver.
#include "platform/sdl/sdl_mouse.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::sdl {

void PixelsToMouseUnits(double px, double py, const Rect& dest, int* x, int* y) {
  // A zero width divides by 1 instead. With dest.x 160 and dest.w 960, px 400 gives 240 * 640 /
  // 960 = 160.
  double fx = (px - dest.x) * kMouseUnitsX / std::max(dest.w, 1);
  double fy = (py - dest.y) * kMouseUnitsY / std::max(dest.h, 1);
  *x = static_cast<int>(std::clamp(std::floor(fx), 0.0, kMouseUnitsX - 1.0));
  *y = static_cast<int>(std::clamp(std::floor(fy), 0.0, kMouseUnitsY - 1.0));
}

// The half unit keeps a round trip on its unit: x 160 in a rectangle at 160, 960 wide, gives
// 400.75, which floors back to 160.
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

void MouseDriver::Reset() {
  xMin_ = 0;
  xMax_ = kMouseUnitsX - 1;
  yMin_ = 0;
  yMax_ = kMouseUnitsY - 1;
}

// A bit of 0, as MouseButtonBit gives for other buttons, changes nothing.
void MouseDriver::SetButton(int16_t bit, bool down) {
  buttons_ = static_cast<int16_t>(down ? (buttons_ | bit) : (buttons_ & ~bit));
}

void MouseDriver::SetHorizontalRange(int16_t lo, int16_t hi) {
  // Reading's std::clamp needs the lower limit no higher than the upper.
  if (lo > hi) std::swap(lo, hi);
  xMin_ = lo;
  xMax_ = hi;
}

void MouseDriver::SetVerticalRange(int16_t lo, int16_t hi) {
  if (lo > hi) std::swap(lo, hi);
  yMin_ = lo;
  yMax_ = hi;
}

// Only the result is clamped; x_ and y_ keep the position as set, so a range widened later
// uncovers it.
MouseReading MouseDriver::Reading() const {
  MouseReading r;
  r.x = static_cast<int16_t>(std::clamp<int>(x_, xMin_, xMax_));
  r.y = static_cast<int16_t>(std::clamp<int>(y_, yMin_, yMax_));
  r.buttons = buttons_;
  return r;
}

}  // namespace platform::sdl
