// Scenery shared by the big pictures: pines, the moon, stars, snow ground.
#include "tools/artgen/scenery.h"

#include <cmath>

namespace artgen {

void DrawPine(Canvas& c, int cx, int baseY, int height, uint32_t seed) {
  Rng rng(seed);
  const int trunkH = std::max(2, height / 8);
  const int trunkW = std::max(2, height / 12);
  for (int y = baseY - trunkH; y < baseY; ++y)
    for (int x = cx - trunkW / 2; x < cx - trunkW / 2 + trunkW; ++x)
      c.Set(x, y, x < cx ? kBrown[5] : kBrown[3]);
  // Three to five tiers of branches, each a triangle wider than the one above.
  const int tiers = height < 24 ? 3 : height < 50 ? 4 : 5;
  const int top = baseY - height;
  const int crownH = height - trunkH;
  for (int t = 0; t < tiers; ++t) {
    double f0 = static_cast<double>(t) / tiers, f1 = static_cast<double>(t + 1) / tiers;
    int ty = top + static_cast<int>(crownH * f0 * 0.85);
    int by = top + static_cast<int>(crownH * f1);
    double halfW = (0.18 + 0.34 * f1) * height * 0.8;
    for (int y = ty; y <= by; ++y) {
      double k = static_cast<double>(y - ty) / std::max(1, by - ty);
      double w = halfW * (0.25 + 0.75 * k) * (t == 0 ? k + 0.05 : 1.0);
      int jag = (y == by) ? rng.Below(2) : 0;
      for (int x = static_cast<int>(cx - w) - jag; x <= static_cast<int>(cx + w) + jag; ++x) {
        double side = (x - cx) / std::max(1.0, w);  // -1 left .. 1 right
        double shade = 0.75 - 0.45 * side - 0.25 * k;
        uint8_t col = Dither(Ramp{kGreen.first, 10}, shade, x, y);
        // Snow lies on the upper, lit part of each tier's edge.
        if (k < 0.35 && std::fabs(side) > 0.55 && rng.Unit() < 0.5) col = kSnow[13];
        if (y == by && rng.Unit() < 0.45) col = side < 0.2 ? kSnow[14] : kSnow[10];
        c.Set(x, y, col);
      }
    }
  }
  c.Set(cx, top - 1, kSnow[15]);
}

void DrawMoon(Canvas& c, int cx, int cy, int r) {
  // A faint halo first, dithered into the sky behind it.
  const int halo = r + r / 2 + 2;
  for (int y = cy - halo; y <= cy + halo; ++y)
    for (int x = cx - halo; x <= cx + halo; ++x) {
      double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      if (d <= r || d > halo) continue;
      double t = 1.0 - (d - r) / (halo - r);
      if (t * t * 0.8 > Bayer(x, y)) c.Set(x, y, t > 0.6 ? kNight[5] : kNight[2]);
    }
  // Craters: a few soft darker patches at fixed places on the face.
  const double craters[][3] = {
      {-0.35, -0.2, 0.28}, {0.25, 0.3, 0.22}, {0.1, -0.45, 0.15}, {-0.1, 0.45, 0.12}};
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x) {
      double dx = (x + 0.5 - cx) / r, dy = (y + 0.5 - cy) / r;
      double d = std::sqrt(dx * dx + dy * dy);
      if (d > 1.0) continue;
      // Lit from the lower left, darker toward the upper right rim.
      double t = 0.95 - 0.3 * d * d * d - 0.22 * (dx - dy);
      for (const auto& k : craters)
        if (std::hypot(dx - k[0], dy - k[1]) < k[2]) t -= 0.18;
      c.Set(x, y, t > 0.93 ? kCream : Dither(Ramp{kGold.first + 6, 10}, t, x, y));
    }
}

void DrawStar(Canvas& c, int x, int y, int size) {
  if (size <= 0) {
    c.Set(x, y, Grey(34));
    return;
  }
  if (size == 1) {
    c.Set(x, y, Grey(58));
    return;
  }
  c.Set(x, y, kStarYellow);
  for (int k = 1; k < size; ++k) {
    uint8_t arm = Grey(52 - 14 * k);
    c.Set(x - k, y, arm);
    c.Set(x + k, y, arm);
    c.Set(x, y - k, arm);
    c.Set(x, y + k, arm);
  }
}

}  // namespace artgen
