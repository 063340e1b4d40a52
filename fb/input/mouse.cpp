// The mouse driver's functions 0, 3, 4, 7 and 8 over the machine's pointer device. Positions
// are in the units a DOS driver uses in mode 13h: x 0..639 (two units per pixel), y 0..199.
// The driver's own pointer is never switched on; programs draw their own.
#include "fb/input/mouse.h"

#include "fb/fb_internal.h"
#include "platform/machine/platform.h"

namespace {

bool MouseReady() { return FbReady() && gFb.MousePresent != 0; }

}  // namespace

int16_t MouseReset() {
  if (!FbReady()) return 0;
  const int16_t answer = platform::Current().MouseReset();
  if (answer == -1) gFb.MousePresent = 1;
  return answer;
}

void MouseState(MouseRecord& record) {
  if (!MouseReady()) return;
  const platform::MouseReading reading = platform::Current().MouseState();
  record.x = reading.x;
  record.y = reading.y;
  record.buttons = reading.buttons;
}

void MouseSetPosition(const MouseRecord& record) {
  if (!MouseReady()) return;
  platform::Current().MouseSetPosition(record.x, record.y);
}

void MouseSetRange(int16_t xMin, int16_t xMax, int16_t yMin, int16_t yMax) {
  if (!MouseReady()) return;
  // Handed on unchanged, in whatever order the caller gives them.
  platform::Current().MouseSetHorizontalRange(xMin, xMax);
  platform::Current().MouseSetVerticalRange(yMin, yMax);
}
