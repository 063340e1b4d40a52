// The overflow stop and the game's checked 16-bit arithmetic.
#include "game/numbers.h"

#include <cstdio>

#include "host/program_end.h"

// Sends each checked 16-bit result through To16, which ends the program rather than let a value
// wrap.
void OverflowStop() {
  std::fputs("Overflow\n", stderr);
  std::fflush(stderr);
  host::EndProgram(kExitOverflow);
}

int16_t To16(int64_t v) {
  if (v < INT16_MIN || v > INT16_MAX) OverflowStop();
  return static_cast<int16_t>(v);
}

// Widening comes first: 32767 + 1 reaches To16 as 32768 and stops.
int16_t Add16(int32_t a, int32_t b) { return To16(static_cast<int64_t>(a) + b); }
int16_t Sub16(int32_t a, int32_t b) { return To16(static_cast<int64_t>(a) - b); }
int16_t Mul16(int32_t a, int32_t b) { return To16(static_cast<int64_t>(a) * b); }
