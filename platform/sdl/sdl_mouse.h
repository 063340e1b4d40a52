// The mouse driver over the window's pointer: units as a driver gives them in mode 13h
// (x 0..639, y 0..199), button bits, and the ranges that limit what it reports.
#pragma once
#include <cstdint>

#include "platform/platform.h"
#include "platform/sdl/sdl_layout.h"

namespace platform::sdl {

constexpr int kMouseUnitsX = 640;  // two units per pixel across, as drivers count in mode 13h
constexpr int kMouseUnitsY = 200;

// A point in output pixels to driver units over the picture in `dest`, clamped to the screen.
void PixelsToMouseUnits(double px, double py, const Rect& dest, int* x, int* y);
// Driver units to the output pixel at the middle of that unit.
void MouseUnitsToPixels(int x, int y, const Rect& dest, double* px, double* py);

// SDL's button number (1 left, 2 middle, 3 right) to the driver's bit; 0 for other buttons.
int16_t MouseButtonBit(int sdlButton);

class MouseDriver {
 public:
  // Driver function 0: whole-screen ranges again. The position and the buttons stay as
  // the pointer has them.
  void Reset();
  void SetPosition(int x, int y) { x_ = x; y_ = y; }
  void SetButton(int16_t bit, bool down);
  // Functions 7 and 8. Limits given the wrong way round are swapped, as drivers do.
  void SetHorizontalRange(int16_t lo, int16_t hi);
  void SetVerticalRange(int16_t lo, int16_t hi);
  // Function 3: the position held inside the ranges.
  MouseReading Reading() const;

 private:
  int x_ = kMouseUnitsX / 2, y_ = kMouseUnitsY / 2;
  int16_t buttons_ = 0;
  int16_t xMin_ = 0, xMax_ = kMouseUnitsX - 1, yMin_ = 0, yMax_ = kMouseUnitsY - 1;
};

}  // namespace platform::sdl
