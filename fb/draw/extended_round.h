// Arithmetic of the extended floating-point format (64-bit significand, round to nearest,
// ties to even) done in integers, so that the resized and turned images and the filled
// triangles come out the same on every machine, whatever its own `long double` is.
#pragma once
#include <cstdint>

namespace fbdraw {

// nearest(a x 2^ea + b x 2^eb) where the sum is first rounded to 64 significant bits, as the
// extended format rounds it, then to an integer with ties to even. |a| and |b| must be below
// 2^40. A result beyond the 16-bit range is -32768, as Nearest16 gives.
int16_t NearestOfExtendedSum(int64_t a, int ea, int64_t b, int eb);

// Running extended sums read one at a time: v_0 = start, v_k+1 = v_k + step with step =
// num / den rounded to the extended format and every sum rounded to it, as the positions along
// a scaled image's axis or a triangle's edge are summed. Nearest() is nearest(v_k), as
// Nearest16 gives it; Next() moves on to v_k+1. |num| is below 2^17, den is 1 .. 32,767, and
// at most `count` sums are read, count no more than den + 1 (so no sum goes further from the
// start than num).
class RunningSum {
 public:
  RunningSum(int16_t start, int32_t num, int16_t den, int32_t count);

  int16_t Nearest() const {
    if (rounded_) return RoundedNearest();
    const int64_t nearest = n_ + ((2 * r_ > b_ || (2 * r_ == b_ && (n_ & 1) != 0)) ? 1 : 0);
    return nearest < INT16_MIN || nearest > INT16_MAX ? INT16_MIN : static_cast<int16_t>(nearest);
  }
  void Next() {
    if (rounded_) {
      RoundedNext();
      return;
    }
    n_ += whole_;
    r_ += part_;
    if (r_ >= b_) {
      r_ -= b_;
      ++n_;
    }
  }

 private:
  __extension__ typedef __int128 Int128;

  int16_t RoundedNearest() const;
  void RoundedNext();

  // Where the exact fraction gives the same integers: start + k a / b as whole part n and
  // remainder r in 0 .. b - 1, advanced by a's whole part and remainder at each step.
  bool rounded_ = false;
  int64_t n_ = 0;
  int32_t r_ = 0, b_ = 1, whole_ = 0, part_ = 0;
  // Otherwise the sums themselves, in fixed point.
  Int128 v_ = 0, step_ = 0;
};

// The positions a scaled copy visits along one axis: nearest(v_k) of RunningSum(start, num,
// den, count) for k = 0 .. count - 1, written to out.
void NearestRunningSums(int16_t start, int32_t num, int16_t den, int32_t count, int16_t* out);

}  // namespace fbdraw
