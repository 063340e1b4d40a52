// How the game turns its singles into the 16-bit integers it draws and tests with, and the
// checked 16-bit arithmetic it computes them with.
#pragma once
#include <cmath>
#include <cstdint>

#include "host/random.h"

// The exit status of the overflow stop.
constexpr int kExitOverflow = 4;  // the game's 16-bit arithmetic overflowed

// "Overflow" on standard error, then the end of the program with kExitOverflow.
[[noreturn]] void OverflowStop();

// The game's 16-bit signed arithmetic: a result outside -32768..32767 is the overflow stop.
int16_t Add16(int32_t a, int32_t b);
int16_t Sub16(int32_t a, int32_t b);
int16_t Mul16(int32_t a, int32_t b);
int16_t To16(int64_t v);  // checked narrowing

// Nearest integer, halves to the even neighbour (the default rounding mode), as a checked
// 16-bit value: a position that cannot be held is the overflow stop, like any other.
inline int16_t RoundToInt16(double v) { return To16(static_cast<int64_t>(std::nearbyint(v))); }

// A random whole number below n: floor(Random() x n), the single promoted to double first.
inline int16_t RandomBelow(int n) {
  return static_cast<int16_t>(std::floor(static_cast<double>(host::Random()) * n));
}
