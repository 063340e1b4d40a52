// The one palette every picture shares, and the names of its colour ramps.
#pragma once
#include <array>
#include <cstdint>

#include "game/art_contract.h"

namespace artgen {

struct Rgb6 {
  uint8_t r = 0, g = 0, b = 0;  // 0..63 each
};
using Palette = std::array<Rgb6, 256>;

// A run of palette entries from dark (index 0 of the ramp) to light.
struct Ramp {
  uint8_t first;
  uint8_t count;
  // Entry `step` of the ramp, clamped to its ends.
  constexpr uint8_t operator[](int step) const {
    return static_cast<uint8_t>(first + (step < 0 ? 0 : step >= count ? count - 1 : step));
  }
};

// The game erases with it, so it is the night sky itself.
constexpr uint8_t kSky = kEraseColour;
// kMapWhite, where the map's markers go: nothing but the map's land uses it.

constexpr Ramp kNight{1, 14};  // night-sky gradient, just above kSky up to dusk blue
constexpr Ramp kSkin{15, 6};
constexpr Ramp kGlow{21, 9};  // lamplight: deep orange to pale yellow
// The game writes its falling grey scale for the snow here before the menu shows, so the
// palette holds exactly that scale. Grey() counts dark to light like every ramp.
constexpr uint8_t kGreyRampFirst = kSnowColourBase;
constexpr uint8_t kGreyRampLast = kSnowColourBase + kSnowColours - 1;
constexpr Ramp kRed{91, 16};
constexpr Ramp kGreen{107, 16};  // pine and holly
constexpr Ramp kBrown{123, 16};  // wood
constexpr Ramp kGold{139, 16};
constexpr Ramp kSnow{155, 16};  // blue shadows to bright snow, never pure white
constexpr Ramp kBlue{171, 16};
constexpr Ramp kViolet{187, 16};
constexpr Ramp kAurora{203, 16};  // northern-lights green to teal
constexpr Ramp kOrange{219, 16};
constexpr Ramp kPink{235, 16};
constexpr uint8_t kBlack = kMapCountShadow;
constexpr uint8_t kInk = 252;  // outlines: very dark violet
constexpr uint8_t kCream = kMapCountColour;
constexpr uint8_t kStarYellow = 254;

// Grey `level` (0 = black .. 60 = brightest) as an index of the game's grey scale.
constexpr uint8_t Grey(int level) {
  return static_cast<uint8_t>(kGreyRampLast - (level < 0 ? 0 : level > 60 ? 60 : level));
}

const Palette& SharedPalette();

}  // namespace artgen
