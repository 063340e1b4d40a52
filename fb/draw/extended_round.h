// Arithmetic of the extended floating-point format (64-bit significand, round to nearest,
// ties to even) done in integers, so that the resized and turned images come out the same on
// every machine, whatever its own `long double` is.
#pragma once
#include <cstdint>

namespace fbdraw {

// nearest(a x 2^ea + b x 2^eb) where the sum is first rounded to 64 significant bits, as the
// extended format rounds it, then to an integer with ties to even. |a| and |b| must be below
// 2^40. A result beyond the 16-bit range is -32768, as Nearest16 gives.
int16_t NearestOfExtendedSum(int64_t a, int ea, int64_t b, int eb);

// The positions a scaled copy visits along one axis: v0 = start, then v += step as running
// extended sums, with step = num / den rounded to the extended format. Writes nearest(v_k),
// as Nearest16 gives it, to out[0 .. count - 1]. num is not 0 and den is above 0.
void NearestRunningSums(int16_t start, int16_t num, int16_t den, int32_t count, int16_t* out);

}  // namespace fbdraw
