// Arithmetic the drawing operations share: frame limits, 16-bit wrapping sums, the library's
// rounding to the nearest pixel, and wrapped reads of an ImageBlock inside its window.
#pragma once
#include <cmath>
#include <cstdint>

#include "fb/frame.h"

namespace fbdraw {

constexpr int16_t kMaxX = kFbWidth - 1;
constexpr int16_t kMaxY = kFbHeight - 1;
constexpr uint16_t kRowBytes = kFbWidth;

inline int16_t ClampX(int16_t x) { return x < 0 ? 0 : (x > kMaxX ? kMaxX : x); }
inline int16_t ClampY(int16_t y) { return y < 0 ? 0 : (y > kMaxY ? kMaxY : y); }

// Coordinates and sizes are 16-bit: a sum that leaves -32768..32767 wraps, as the registers do
// (the game's checked sum, Add16, stops the program instead).
inline int16_t WrapAdd16(int a, int b) { return static_cast<int16_t>(a + b); }

// Offset of (x, y) in the back buffer, formed modulo 65,536 so that off-frame positions land
// somewhere inside the block (the tail, or the other end of the frame) and never outside it.
inline uint16_t FrameOffset(int16_t x, int16_t y) {
  return static_cast<uint16_t>(static_cast<int32_t>(y) * kRowBytes + x);
}

// Round to the nearest integer, halves to the even neighbour (the default rounding mode),
// into a 16-bit signed value. A value beyond the 16-bit range, or not a number, becomes
// -32768, the "integer indefinite" the FPU stores when a conversion overflows, rather than an
// undefined host conversion. lrint rounds with one instruction; nearbyint saves and restores
// the FPU environment and costs several times more per pixel.
inline int16_t Nearest16(long double v) {
  const long r = std::lrint(v);
  if (r < INT16_MIN || r > INT16_MAX) return INT16_MIN;
  return static_cast<int16_t>(r);
}

// An ImageBlock seen through its segment's 65,536-byte window: every position is taken
// relative to the block's offset and wraps at 65,536, so no header value can reach past it.
struct ImageView {
  const uint8_t* window;
  uint16_t offset;

  uint8_t At(uint32_t rel) const { return window[static_cast<uint16_t>(offset + rel)]; }
  uint16_t Width() const { return static_cast<uint16_t>(At(0) | (At(1) << 8)); }
  uint16_t Height() const { return static_cast<uint16_t>(At(2) | (At(3) << 8)); }
  // A block's pixels must fit in the window after its 4 header bytes. A header that claims
  // more (a block read from memory that holds no image) would make the counters sweep the
  // same window millions of times over; such a block draws nothing.
  bool Drawable() const { return Width() != 0 && Height() != 0 && uint32_t{Width()} * Height() <= 65532u; }
  // Position of the first pixel byte.
  uint16_t Pixels() const { return static_cast<uint16_t>(offset + 4); }
};

}  // namespace fbdraw
