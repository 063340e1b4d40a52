// Pixels, horizontal and vertical lines and the boxes built from them, drawn into the back buffer.
#include <cstring>

#include "fb/draw/draw_math.h"
#include "fb/draw/short_runs.h"
#include "fb/fb.h"
#include "fb/fb_internal.h"

using fbdraw::ClampX;
using fbdraw::ClampY;
using fbdraw::FrameOffset;
using fbdraw::WrapAdd16;

void FbPutPixel(int16_t x, int16_t y, int16_t colour) {
  if (!FbReady()) return;
  if (x < 0 || x > fbdraw::kMaxX || y < 0 || y > fbdraw::kMaxY) return;
  FbBackBuffer()[FrameOffset(x, y)] = static_cast<uint8_t>(colour);
  FbChanges().MarkRow(y, platform::FrameChanges::Pieces(static_cast<uint32_t>(x), static_cast<uint32_t>(x)));
}

int16_t FbGetPixel(int16_t x, int16_t y) {
  if (!FbReady()) return 0;
  return FbBackBuffer()[FrameOffset(ClampX(x), ClampY(y))];
}

void FbHLine(int16_t x1, int16_t y, int16_t x2, int16_t colour) {
  if (!FbReady()) return;
  x1 = ClampX(x1);
  x2 = ClampX(x2);
  const int16_t left = x1 < x2 ? x1 : x2;
  const int16_t count = static_cast<int16_t>((x1 < x2 ? x2 - x1 : x1 - x2) + 1);
  std::memset(FbBackBuffer() + FrameOffset(left, ClampY(y)), static_cast<uint8_t>(colour),
              static_cast<size_t>(count));
  FbChanges().MarkBytes(FrameOffset(left, ClampY(y)), static_cast<uint32_t>(count));
}

void FbVLine(int16_t x, int16_t y1, int16_t y2, int16_t colour) {
  if (!FbReady()) return;
  x = ClampX(x);
  y1 = ClampY(y1);
  y2 = ClampY(y2);
  uint8_t* buffer = FbBackBuffer();
  const int16_t top = y1 < y2 ? y1 : y2;
  const int16_t bottom = y1 < y2 ? y2 : y1;
  for (int16_t y = top; y <= bottom; ++y) buffer[FrameOffset(x, y)] = static_cast<uint8_t>(colour);
  FbChanges().MarkBlock(FrameOffset(x, top), 1, static_cast<uint32_t>(bottom - top + 1));
}

void FbBox(int16_t x, int16_t y, int16_t width, int16_t height, int16_t colour) {
  if (!FbReady()) return;
  const int16_t x2 = WrapAdd16(x, width - 1);
  const int16_t y2 = WrapAdd16(y, height - 1);
  FbHLine(x, y, x2, colour);
  FbHLine(x, y2, x2, colour);
  FbVLine(x, y2, y, colour);
  FbVLine(x2, y2, y, colour);
}

void FbFillBox(int16_t x, int16_t y, int16_t width, int16_t height, int16_t colour) {
  if (!FbReady()) return;
  // A height of 0 or below would let the 16-bit row counter run through 65,536 + height
  // clamped rows; nothing sensible is asked for, so nothing is drawn.
  if (height < 1) return;
  // Each row is the line FbHLine draws from x to x + width - 1: the same clamped span on
  // every row, so it is worked out once.
  const int16_t x1 = ClampX(x), x2 = ClampX(WrapAdd16(x, width - 1));
  const int16_t left = x1 < x2 ? x1 : x2;
  const auto count = static_cast<size_t>((x1 < x2 ? x2 - x1 : x1 - x2) + 1);
  uint8_t* frame = FbBackBuffer();
  if (y >= 0 && int32_t{y} + height <= kFbHeight) {
    // Inside the frame's rows, as boxes mostly are: no row is clamped.
    uint8_t* row = frame + FrameOffset(left, y);
    for (int16_t i = 0; i < height; ++i, row += fbdraw::kRowBytes)
      fbdraw::FillShort(row, static_cast<uint8_t>(colour), count);
    FbChanges().MarkBlock(FrameOffset(left, y), static_cast<uint32_t>(count), static_cast<uint32_t>(height));
    return;
  }
  const uint32_t pieces =
      platform::FrameChanges::Pieces(static_cast<uint32_t>(left), static_cast<uint32_t>(left) + count - 1);
  int16_t filled = -1;
  // Rows are y + i in 16 bits: a box reaching past row 32,767 continues at -32,768, which
  // clamps onto row 0. A row clamped onto the one just filled would get the same bytes again.
  for (int16_t i = 0; i < height; ++i) {
    const int16_t row = ClampY(WrapAdd16(y, i));
    if (row == filled) continue;
    filled = row;
    fbdraw::FillShort(frame + FrameOffset(left, row), static_cast<uint8_t>(colour), count);
    FbChanges().MarkRow(row, pieces);
  }
}

void FbBevelBox(int16_t x, int16_t y, int16_t width, int16_t height, int16_t outerLow, int16_t edge,
                int16_t innerHigh) {
  if (!FbReady()) return;
  const int16_t x2 = WrapAdd16(x, width - 1);
  const int16_t y2 = WrapAdd16(y, height - 1);
  // The order matters where lines meet: each later line overwrites the earlier ones.
  FbHLine(WrapAdd16(x, 1), y, WrapAdd16(x2, -1), edge);
  FbHLine(WrapAdd16(x, 1), WrapAdd16(y, 1), WrapAdd16(x2, -2), innerHigh);
  FbHLine(WrapAdd16(x, 2), WrapAdd16(y2, -1), WrapAdd16(x2, -1), edge);
  FbHLine(WrapAdd16(x, 1), y2, WrapAdd16(x2, -1), outerLow);
  FbVLine(x, WrapAdd16(y, 1), WrapAdd16(y2, -1), edge);
  FbVLine(WrapAdd16(x, 1), WrapAdd16(y, 1), WrapAdd16(y2, -1), innerHigh);
  FbVLine(WrapAdd16(x2, -1), y, WrapAdd16(y2, -1), edge);
  FbVLine(x2, WrapAdd16(y, 1), WrapAdd16(y2, -1), outerLow);
}

void FbBevelFillBox(int16_t x, int16_t y, int16_t width, int16_t height, int16_t outerLow, int16_t edge,
                    int16_t innerHigh, int16_t face) {
  if (!FbReady()) return;
  // Below a height of 4 the face's fill height is 0 or less and FbFillBox draws nothing;
  // the frame is still drawn.
  FbFillBox(WrapAdd16(x, 1), WrapAdd16(y, 1), WrapAdd16(width, -3), WrapAdd16(height, -3), face);
  FbBevelBox(x, y, width, height, outerLow, edge, innerHigh);
}
