// Builds the shared palette from a few key colours per ramp.
#include "tools/artgen/palette.h"

#include <cmath>

namespace artgen {
namespace {

// Turns a few dark-to-light key colours per ramp into a 256-entry table of 6-bit RGB values.
// Build() sets the single colours directly and has FillRamp() blend the keys across each ramp's
// indices, while the greys come from a loop of their own. SharedPalette() runs Build() on its
// first call and hands out the same constant table from then on.
struct Key {
  double r, g, b;  // 0..63
};

// Fills the ramp by piecewise-linear interpolation through `keys`, dark to light.
void FillRamp(Palette& p, Ramp ramp, std::initializer_list<Key> keys) {
  const Key* k = keys.begin();
  // Needs at least two keys: with one, s below would end up as -1.
  const int segments = static_cast<int>(keys.size()) - 1;
  for (int i = 0; i < ramp.count; ++i) {
    double t = ramp.count == 1 ? 0.0 : static_cast<double>(i) * segments / (ramp.count - 1);
    int s = static_cast<int>(t);
    // The last entry gives t == segments, e.g. 13 * 3 / 13 = 3 for four keys over 14 entries.
    // Stepping back to segment 2 makes f 1, so it lands on the last key without reading past it.
    if (s >= segments) s = segments - 1;
    double f = t - s;
    auto mix = [&](double a, double b) {
      return static_cast<uint8_t>(std::lround(std::fmin(63.0, std::fmax(0.0, a + (b - a) * f))));
    };
    p[ramp[i]] = {mix(k[s].r, k[s + 1].r), mix(k[s].g, k[s + 1].g), mix(k[s].b, k[s + 1].b)};
  }
}

Palette Build() {
  Palette p{};
  p[kSky] = {2, 3, 11};
  FillRamp(p, kNight, {{3, 4, 13}, {6, 8, 22}, {12, 14, 32}, {22, 22, 42}});
  FillRamp(p, kSkin, {{30, 16, 10}, {46, 30, 22}, {60, 46, 38}});
  FillRamp(p, kGlow, {{36, 12, 0}, {58, 34, 4}, {63, 56, 24}, {63, 63, 48}});
  // Runs bright to dark, from 60 at the first index, unlike the other ramps; Grey() counts back
  // from the last index to match.
  for (int k = 0; k < kSnowColours; ++k) {
    auto v = static_cast<uint8_t>(60 - k);
    p[kGreyRampFirst + k] = {v, v, v};
  }
  FillRamp(p, kRed, {{12, 0, 2}, {34, 2, 4}, {54, 8, 8}, {63, 36, 30}});
  FillRamp(p, kGreen, {{0, 8, 4}, {4, 22, 8}, {14, 40, 12}, {40, 60, 24}});
  FillRamp(p, kBrown, {{10, 5, 2}, {26, 14, 6}, {42, 26, 12}, {56, 42, 24}});
  FillRamp(p, kGold, {{20, 10, 0}, {44, 28, 2}, {60, 48, 8}, {63, 62, 40}});
  FillRamp(p, kSnow, {{12, 16, 30}, {30, 36, 50}, {48, 52, 60}, {60, 62, 63}});
  FillRamp(p, kBlue, {{0, 2, 16}, {4, 12, 38}, {14, 32, 58}, {42, 54, 63}});
  FillRamp(p, kViolet, {{10, 2, 18}, {26, 8, 40}, {44, 24, 58}, {58, 48, 63}});
  FillRamp(p, kAurora, {{0, 12, 10}, {4, 34, 22}, {16, 56, 34}, {44, 63, 52}});
  FillRamp(p, kOrange, {{22, 6, 0}, {46, 18, 0}, {62, 38, 4}, {63, 54, 30}});
  FillRamp(p, kPink, {{22, 0, 12}, {44, 8, 28}, {60, 26, 44}, {63, 48, 58}});
  p[kBlack] = {0, 0, 0};
  p[kInk] = {5, 3, 9};
  p[kCream] = {62, 58, 46};
  p[kStarYellow] = {63, 62, 44};
  p[kMapWhite] = {63, 63, 63};
  return p;
}

}  // namespace

const Palette& SharedPalette() {
  static const Palette palette = Build();
  return palette;
}

}  // namespace artgen
