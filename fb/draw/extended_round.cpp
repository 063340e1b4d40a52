// Extended-format rounding in 128-bit integers: the sums the resized and turned images and the
// triangles' edges are placed by, rounded exactly as a 64-bit significand rounds them.
#include "fb/draw/extended_round.h"

#include <numeric>
#include <utility>

namespace fbdraw {
namespace {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 Uint128;

int BitLength(Uint128 x) {
  const auto high = static_cast<uint64_t>(x >> 64);
  const auto low = static_cast<uint64_t>(x);
  if (high != 0) return 128 - __builtin_clzll(high);
  return low != 0 ? 64 - __builtin_clzll(low) : 0;
}

Uint128 Pow2(int n) { return static_cast<Uint128>(1) << n; }

// Whether a value whose low `bits` bits are `rest` (of a run that goes on with `beyond`
// nonzero bits below) rounds its kept part `kept` up: above half, or half and kept odd.
bool RoundsUp(Uint128 kept, Uint128 rest, int bits, bool beyond) {
  const Uint128 half = Pow2(bits - 1);
  if (rest != half) return rest > half;
  return beyond || (kept & 1) != 0;
}

// A magnitude rounded to 64 significant bits, ties to even.
Uint128 RoundToSignificand(Uint128 mag) {
  const int length = BitLength(mag);
  if (length <= 64) return mag;
  const int bits = length - 64;
  Uint128 kept = mag >> bits;
  if (RoundsUp(kept, mag & (Pow2(bits) - 1), bits, false)) ++kept;
  return kept << bits;
}

// A signed integer times 2^exponent, rounded to 64 significant bits.
Int128 RoundSigned(Int128 v) {
  const bool negative = v < 0;
  const Uint128 mag = RoundToSignificand(negative ? -static_cast<Uint128>(v) : static_cast<Uint128>(v));
  return negative ? -static_cast<Int128>(mag) : static_cast<Int128>(mag);
}

// The nearest integer to ±mag x 2^exponent, ties to even, or -32768 beyond 16 bits.
int16_t Nearest16Of(bool negative, Uint128 mag, int exponent) {
  if (mag == 0) return 0;
  Uint128 n;
  if (exponent >= 0) {
    if (BitLength(mag) + exponent > 17) return INT16_MIN;
    n = mag << exponent;
  } else {
    const int bits = -exponent;
    if (BitLength(mag) < bits) return 0;  // below a half
    n = mag >> bits;
    if (RoundsUp(n, mag & (Pow2(bits) - 1), bits, false)) ++n;
    if (n > 32768) return INT16_MIN;
  }
  const int64_t r = negative ? -static_cast<int64_t>(n) : static_cast<int64_t>(n);
  if (r < INT16_MIN || r > INT16_MAX) return INT16_MIN;
  return static_cast<int16_t>(r);
}

int16_t Nearest16Of(Int128 v, int exponent) {
  const bool negative = v < 0;
  return Nearest16Of(negative, negative ? -static_cast<Uint128>(v) : static_cast<Uint128>(v), exponent);
}

// Fixed point of the running sums: every step num / den with |num| >= 1 and den <= 32,767 is at
// least 2^-15, so its 64-bit significand ends no lower than 2^-78, and every sum of such steps
// and an integer is a whole number of these units. No sum reaches 2^18, so all fit in 128 bits.
constexpr int kFractionBits = 80;

}  // namespace

int16_t NearestOfExtendedSum(int64_t a, int ea, int64_t b, int eb) {
  if (a == 0) {
    std::swap(a, b);
    std::swap(ea, eb);
  }
  if (a == 0) return 0;
  if (b == 0) return Nearest16Of(RoundSigned(a), ea);
  if (ea < eb) {
    std::swap(a, b);
    std::swap(ea, eb);
  }
  const int gap = ea - eb;
  if (gap <= 80)
    return Nearest16Of(RoundSigned(static_cast<Int128>(a) * static_cast<Int128>(Pow2(gap)) + b), eb);
  // b lies wholly below the 64 bits that a's magnitude keeps: its bits down to 2^(ea - 72)
  // and one sticky bit for the rest decide the rounding as all of them would.
  const int shift = gap - 72;
  const int64_t floor = shift >= 63 ? (b < 0 ? -1 : 0) : b >> shift;
  const bool sticky = shift >= 63 || static_cast<Int128>(floor) * static_cast<Int128>(Pow2(shift)) != b;
  const Int128 v = (static_cast<Int128>(a) * static_cast<Int128>(Pow2(72)) + floor) * 2 + (sticky ? 1 : 0);
  return Nearest16Of(RoundSigned(v), ea - 73);
}

// The sums start + k num / den of the extended format stay within 2^-31 of the exact fractions
// for every count a caller can ask for (at most 32,767 steps; no sum reaches 2^18, so each
// rounds by at most 2^-47, and the step by at most 2^-48), while a fraction of denominator den
// that is not a half lies at least 1 / (2 den) > 2^-16 from every half. So the exact fraction
// rounds to the same integer, unless it is a half: then the sum's last roundings decide, and
// only those cases need the sums themselves. With num / den = a / b in lowest terms, a half
// needs b even and k a multiple of b / 2; and when b is a power of two the step and every sum
// are exact, so the exact fraction is the sum even at a half.
RunningSum::RunningSum(int16_t start, int32_t num, int16_t den, int32_t count) {
  const int32_t common = std::gcd(num, int32_t{den});
  const int32_t a = num / common;
  b_ = den / common;  // a / b in lowest terms
  const bool dyadic = (b_ & (b_ - 1)) == 0;
  if (!dyadic && b_ % 2 == 0 && count > b_ / 2) {
    rounded_ = true;
    // The step, num / den rounded to 64 significant bits, ties to even.
    const Uint128 scaled = static_cast<Uint128>(num < 0 ? -num : num) << kFractionBits;
    const auto divisor = static_cast<Uint128>(den);
    const Uint128 quotient = scaled / divisor;
    const bool remainder = scaled % divisor != 0;
    const int bits = BitLength(quotient) - 64;  // at least 2: the quotient is at least 2^65
    Uint128 kept = quotient >> bits;
    if (RoundsUp(kept, quotient & (Pow2(bits) - 1), bits, remainder)) ++kept;
    const auto magnitude = static_cast<Int128>(kept << bits);
    step_ = num < 0 ? -magnitude : magnitude;
    v_ = static_cast<Int128>(start) * static_cast<Int128>(Pow2(kFractionBits));
    return;
  }
  whole_ = a >= 0 ? a / b_ : -((-a + b_ - 1) / b_);
  part_ = a - whole_ * b_;
  n_ = start;
}

int16_t RunningSum::RoundedNearest() const { return Nearest16Of(v_, -kFractionBits); }

void RunningSum::RoundedNext() { v_ = RoundSigned(v_ + step_); }

void NearestRunningSums(int16_t start, int32_t num, int16_t den, int32_t count, int16_t* out) {
  RunningSum sum(start, num, den, count);
  for (int32_t k = 0; k < count; ++k, sum.Next()) out[k] = sum.Nearest();
}

}  // namespace fbdraw
