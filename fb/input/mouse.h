// The mouse driver's pointer: position and buttons, moving it, limiting its range. Part of the
// library: it needs FbOpen, then MouseReset, and keeps what it found in the library's one state;
// FbShutdown (and so FbClose) forgets it, so that each call does nothing again until the next
// MouseReset.
//
// Units are the driver's in mode 13h: x 0..639 (two units a pixel, so x / 2 is the pixel's
// column), y 0..199 (one unit a pixel row). Buttons are bits: 1 left, 2 right, 4 middle, set
// while the button is held. The driver's own pointer is never drawn; a program draws its own.
#pragma once
#include <cstdint>

struct MouseRecord {
  int16_t x = 0, y = 0, buttons = 0;
};

// Resets the driver as a program does first: -1 means a mouse is present (and sets
// kFbStatusMouse), 0 that there is none or that the library is not open. A reset puts the
// pointer in the middle (320, 100), the range back to the whole screen, and keeps the buttons'
// state. Every machine has a mouse, so after FbOpen the answer is -1.
int16_t MouseReset();
// Fills `record` with the pointer's position and the buttons held now. Before a MouseReset
// that found a mouse (or before FbOpen) it leaves `record` as it was.
void MouseState(MouseRecord& record);
// Moves the pointer to the record's x and y (its buttons are not used), each clamped into the
// range. Does nothing before a MouseReset that found a mouse.
void MouseSetPosition(const MouseRecord& record);
// Limits the pointer to xMin..xMax and yMin..yMax (each pair in either order: the smaller is
// the minimum) and moves it inside them if it was outside. Does nothing before a MouseReset
// that found a mouse.
void MouseSetRange(int16_t xMin, int16_t xMax, int16_t yMin, int16_t yMax);
