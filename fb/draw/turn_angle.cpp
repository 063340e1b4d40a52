// Why the double computation gives the extended one's floats: both libraries' cosines and
// sines are within about one unit in the last place of their own format of the true value. A
// double within a few of its own units of the true value rounds to the float the true value
// rounds to, and so does the closer extended value, unless the true value is about as near
// the middle between two floats; that is tested for, and then the extended value is taken.
#include "fb/draw/turn_angle.h"

#include <cmath>

namespace fbdraw {
namespace {

// Whether `d` rounds to `f` with room to spare: at least 2^-44 of its size away from the
// middle between f and the float on d's side (a double's error is below 2^-52 of it).
bool SafelyRounded(double d, float f) {
  if (d == f) return true;
  const float beyond = std::nextafter(f, d > f ? INFINITY : -INFINITY);
  const double middle = (static_cast<double>(f) + static_cast<double>(beyond)) / 2;  // exact
  return std::fabs(d - middle) > std::ldexp(std::fabs(d), -44);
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
