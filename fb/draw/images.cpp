// Image blocks: capture from the back buffer, opaque and keyed copies into it, and the two
// whole-frame transforms (left-right mirror and the smoothing pass).
#include <algorithm>
#include <cstring>

#include "fb/draw/draw_math.h"
#include "fb/draw/short_runs.h"
#include "fb/fb.h"
#include "fb/fb_internal.h"

using fbdraw::ClampX;
using fbdraw::ClampY;
using fbdraw::FrameOffset;
using fbdraw::ImageView;
using fbdraw::kRowBytes;

namespace {

// Copies `count` bytes between two windows, each position wrapping at 65,536 inside its own
// window. Byte for byte front to back, as a forward block move: when the destination starts
// inside the source run, the bytes already copied are read again.
void CopyWrapped(uint8_t* dstWindow, uint16_t dst, const uint8_t* srcWindow, uint16_t src, uint32_t count) {
  while (count > 0) {
    // Largest run in which neither position passes the end of its window.
    const uint32_t run = std::min({count, 0x10000u - dst, 0x10000u - src});
    uint8_t* to = dstWindow + dst;
    const uint8_t* from = srcWindow + src;
    if (to > from && to < from + run) {
      for (uint32_t i = 0; i < run; ++i) to[i] = from[i];  // forward: repeats what it has copied
    } else {
      std::memmove(to, from, run);
    }
    dst = static_cast<uint16_t>(dst + run);
    src = static_cast<uint16_t>(src + run);
    count -= run;
  }
}

// dst[i] = src[i] unless src[i] is the key, 16 bytes a step: the key's bytes take what dst
// holds. The two runs must not overlap.
void BlendKeyed(uint8_t* __restrict dst, const uint8_t* __restrict src, uint32_t count, uint8_t key) {
  typedef uint8_t Bytes16 __attribute__((vector_size(16)));
  Bytes16 keys;
  for (int i = 0; i < 16; ++i) keys[i] = key;
  uint32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    Bytes16 s, d;
    std::memcpy(&s, src + i, 16);
    std::memcpy(&d, dst + i, 16);
    const auto keep = reinterpret_cast<Bytes16>(s == keys);  // all ones where src is the key
    d = (d & keep) | (s & ~keep);
    std::memcpy(dst + i, &d, 16);
  }
  for (; i < count; ++i)
    if (src[i] != key) dst[i] = src[i];
}

}  // namespace

void FbGetImage(int16_t x, int16_t y, int16_t width, int16_t height, Segment segment, uint16_t offset) {
  if (!FbReady()) return;
  // A negative size would run the copy through the 16-bit range and write far beyond the
  // block; nothing is captured and the block is left as it was.
  if (width < 0 || height < 0) return;
  x = ClampX(x);
  y = ClampY(y);
  // The limits are tested without 16-bit wrap, so that a size large enough to carry x + width
  // past 32,767 is still cut to the frame instead of passing the test and overrunning the block.
  if (int32_t{x} + width > fbdraw::kMaxX) width = static_cast<int16_t>(fbdraw::kMaxX - x);
  if (int32_t{y} + height > fbdraw::kMaxY) height = static_cast<int16_t>(fbdraw::kMaxY - y);
  dosmem::PokeWord(segment, offset, static_cast<uint16_t>(width));
  dosmem::PokeWord(segment, static_cast<uint16_t>(offset + 2), static_cast<uint16_t>(height));
  // One row more than the header counts: the block must have room for it.
  uint8_t* block = dosmem::Window(segment);
  const uint8_t* frame = FbBackBuffer();
  uint16_t to = static_cast<uint16_t>(offset + 4);
  for (int16_t row = 0; row <= height; ++row) {
    CopyWrapped(block, to, frame, FrameOffset(x, static_cast<int16_t>(y + row)),
                static_cast<uint16_t>(width));
    // The block may be the back buffer itself, or share bytes with it or with display memory.
    dosmem::NoteWrite(segment, to, static_cast<uint16_t>(width));
    to = static_cast<uint16_t>(to + width);
  }
}

void FbPutImage(int16_t x, int16_t y, Segment segment, uint16_t offset) {
  if (!FbReady()) return;
  const ImageView image{dosmem::Window(segment), offset};
  const uint16_t width = image.Width();
  const uint16_t height = image.Height();
  // A height of 0 would let the 16-bit row counter run through 65,536 rows of whatever lies
  // after the block; an empty image draws nothing, and so does one too large for its window.
  // A width of 0 with rows copies nothing in each row, so it draws nothing either.
  if (!image.Drawable()) return;
  uint8_t* frame = FbBackBuffer();
  uint16_t to = FrameOffset(x, y);
  uint16_t from = image.Pixels();
  FbChangedRows(to, width, height);
  // The usual case, a sprite that neither wraps in its window nor lands on its own bytes, is
  // a copy a row at a time; every other goes through the wrapped block move.
  const uint32_t toEnd = to + (height - 1u) * kRowBytes + width, fromEnd = from + uint32_t{width} * height;
  const uint8_t* source = image.window + from;
  if (toEnd <= 0x10000u && fromEnd <= 0x10000u &&
      (frame + toEnd <= source || image.window + fromEnd <= frame + to)) {
    // Rows as wide as the frame's follow one another in both: one copy.
    if (width == kRowBytes) {
      std::memcpy(frame + to, source, uint32_t{width} * height);
      return;
    }
    for (uint32_t row = 0; row < height; ++row)
      fbdraw::CopyShort(frame + to + row * kRowBytes, source + row * width, width);
    return;
  }
  for (uint32_t row = 0; row < height; ++row) {
    CopyWrapped(frame, to, image.window, from, width);
    to = static_cast<uint16_t>(to + kRowBytes);
    from = static_cast<uint16_t>(from + width);
  }
}

void FbPutImageTransparent(int16_t x, int16_t y, Segment segment, uint16_t offset, int16_t key) {
  if (!FbReady()) return;
  const ImageView image{dosmem::Window(segment), offset};
  const uint16_t width = image.Width();
  const uint16_t height = image.Height();
  // Both counters here run 65,536 times from 0, so an image with no rows or no columns
  // draws nothing.
  if (!image.Drawable()) return;
  const uint8_t skip = static_cast<uint8_t>(key);
  uint8_t* frame = FbBackBuffer();
  uint16_t to = FrameOffset(x, y);
  uint16_t from = image.Pixels();
  FbChangedRows(to, width, height);
  for (uint32_t row = 0; row < height; ++row) {
    const uint8_t* src = image.window + from;
    uint8_t* dst = frame + to;
    // A row that crosses neither window's end, and whose source and destination do not
    // share a byte, is blended whole; the rest byte by byte, as the copy reads and writes.
    if (from + width <= 0x10000u && to + width <= 0x10000u && (dst + width <= src || src + width <= dst)) {
      BlendKeyed(dst, src, width, skip);
    } else {
      for (uint32_t col = 0; col < width; ++col) {
        const uint8_t v = image.window[static_cast<uint16_t>(from + col)];
        if (v != skip) frame[static_cast<uint16_t>(to + col)] = v;
      }
    }
    to = static_cast<uint16_t>(to + kRowBytes);
    from = static_cast<uint16_t>(from + width);
  }
}

void FbFlipHorizontal() {
  if (!FbReady()) return;
  uint8_t* frame = FbBackBuffer();
  for (int y = 0; y <= fbdraw::kMaxY; ++y) {
    uint8_t* row = frame + y * kRowBytes;
    std::reverse(row, row + kRowBytes);
  }
  FbChangedAll();
}

void FbBlur() {
  if (!FbReady()) return;
  uint8_t* frame = FbBackBuffer();
  // In place and in increasing order: the left and upper neighbours have already been
  // smoothed when a pixel is reached. Across the frame's edges the neighbours are simply
  // the adjacent bytes (the row above's last pixel, the row below's first).
  constexpr uint32_t kFirst = kRowBytes;
  constexpr uint32_t kLast = 199u * kRowBytes - 1;
  for (uint32_t p = kFirst; p <= kLast; ++p) {
    const uint16_t sum =
        static_cast<uint16_t>(frame[p - 1] + frame[p + 1] + frame[p - kRowBytes] + frame[p + kRowBytes]);
    frame[p] = static_cast<uint8_t>(sum / 4);
  }
  FbChangedAll();
}
