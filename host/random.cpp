// The game's random numbers: xorshift64* giving singles in [0, 1).
#include "host/random.h"

#include <cstdint>
#include <cstring>

namespace host {
namespace {

constexpr uint64_t kFreshState = 0x9E3779B97F4A7C15ull;

uint64_t gState = kFreshState;

// splitmix64's finaliser: nearby seeds (the timer moves in hundredths) give unrelated states.
uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

float Random() {
  gState ^= gState >> 12;
  gState ^= gState << 25;
  gState ^= gState >> 27;
  const uint64_t r = gState * 0x2545F4914F6CDD1Dull;
  // 24 bits fit a single's mantissa exactly, so the largest value is 1 - 2^-24, never 1.0.
  return static_cast<float>(r >> 40) * (1.0f / 16777216.0f);
}

void SeedRandom(double seed) {
  // -0.0 and 0.0 differ in their bits but are the same seed.
  if (seed == 0.0) seed = 0.0;
  // memcpy rather than std::bit_cast, which not every standard library here has yet.
  uint64_t bits = 0;
  std::memcpy(&bits, &seed, sizeof bits);
  const uint64_t state = Mix(bits + kFreshState);
  // xorshift stays at 0 forever from a zero state.
  gState = state != 0 ? state : kFreshState;
}

void ResetRandomState() { gState = kFreshState; }

}  // namespace host
