// Why the double computation gives the extended one's floats: both libraries' cosines and
// sines are within about one unit in the last place of their own format of the true value. A
// double within a few of its own units of the true value rounds to the float the true value
// rounds to, and so does the closer extended value, unless the true value is about as near
// the middle between two floats; that is tested for, and then the extended value is taken.
#include "fb/draw/turn_angle.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace fbdraw {
namespace {

// Whether `d` rounds to `f` with room to spare: at least 2^-44 of its size away from the
// middle between f and the float on d's side (a double's error is below 2^-52 of it).
bool SafelyRounded(double d, float f) {
  if (d == f) return true;
  // A double that rounds to a zero float is taken as unsafe and left to the extended one.
  if (f == 0) return false;
  // The float next to f on d's side, from f's bits: one step of the significand away from 0
  // or towards it (sines and cosines are at most 1 in size, so no step leaves the finite).
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  bits = (d > f) == (f > 0) ? bits + 1 : bits - 1;
  float beyond;
  std::memcpy(&beyond, &bits, sizeof beyond);
  const double middle = (static_cast<double>(f) + static_cast<double>(beyond)) / 2;  // exact
  constexpr double kMargin = 1.0 / 17592186044416.0;                                 // 2^-44
  return std::fabs(d - middle) > std::fabs(d) * kMargin;
}

}  // namespace

CosineSine RoundedCosineSine(float angle) {
  if (std::isfinite(angle)) {
    const double c = std::cos(static_cast<double>(angle));
    const double s = std::sin(static_cast<double>(angle));
    const auto fc = static_cast<float>(c);
    const auto fs = static_cast<float>(s);
    if (SafelyRounded(c, fc) && SafelyRounded(s, fs)) return {fc, fs};
  }
  return {static_cast<float>(std::cos(static_cast<long double>(angle))),
          static_cast<float>(std::sin(static_cast<long double>(angle)))};
}

}  // namespace fbdraw
