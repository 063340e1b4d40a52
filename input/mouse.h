// The mouse driver's pointer: position and buttons, moving it, limiting its range.
#pragma once
#include <cstdint>

struct MouseRecord {
  int16_t x = 0, y = 0, buttons = 0;
};

int16_t MouseReset();
void MouseState(MouseRecord& record);
void MouseSetPosition(const MouseRecord& record);
void MouseSetRange(int16_t xMin, int16_t xMax, int16_t yMin, int16_t yMax);
