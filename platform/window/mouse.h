// The window's pointer in mouse driver units, as a driver gives them in mode 13h (x 0..639,
// y 0..199), and SDL's buttons as the driver's bits. The driver itself is the PC model's.
#pragma once
#include <cstdint>

#include "platform/machine/platform.h"
#include "platform/window/layout.h"

namespace platform::window {

constexpr int kMouseUnitsX = 640;  // two units per pixel across, as drivers count in mode 13h
constexpr int kMouseUnitsY = 200;

// A point in output pixels to driver units over the picture in `dest`, clamped to the screen.
void PixelsToMouseUnits(double px, double py, const Rect& dest, int* x, int* y);
// Driver units to the output pixel at the middle of that unit.
void MouseUnitsToPixels(int x, int y, const Rect& dest, double* px, double* py);

// SDL's button number (1 left, 2 middle, 3 right) to the driver's bit; 0 for other buttons.
int16_t MouseButtonBit(int sdlButton);

}  // namespace platform::window
