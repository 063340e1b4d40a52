// How the game turns its singles into the 16-bit integers it draws and tests with.
#pragma once
#include <cmath>
#include <cstdint>

#include "host/host.h"

// Nearest integer, halves to the even neighbour (the default rounding mode), as a checked
// 16-bit value: a position that cannot be held is the overflow stop, like any other.
inline int16_t RoundToInt16(double v) { return host::To16(static_cast<int64_t>(std::nearbyint(v))); }

// A random whole number below n: floor(Random() x n), the single promoted to double first.
inline int16_t RandomBelow(int n) {
  return static_cast<int16_t>(std::floor(static_cast<double>(host::Random()) * n));
}
