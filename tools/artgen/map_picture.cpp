// The map: a northern land in pure white (the only place index 255 appears) on a dark sea,
// inside the columns where the game looks for spots to put its markers.
#include <cmath>

#include "tools/artgen/font.h"
#include "tools/artgen/pictures.h"

namespace artgen {
namespace {

constexpr int kLandLeft = 120;   // markers are searched in columns 120..199 only
constexpr int kLandRight = 199;

double Fractal(double x, double y, uint32_t seed) {
  return 0.55 * Noise(x, y, seed) + 0.3 * Noise(x * 2.1, y * 2.1, seed + 1) +
         0.15 * Noise(x * 4.3, y * 4.3, seed + 2);
}

// Signed distance-like value: negative on land. The coast wobbles with fractal noise; a few
// fjords cut into the west coast, a bay into the east, and a cape reaches north-west.
double Land(int x, int y) {
  const double v = (y - 6) / 190.0;  // 0 north .. 1 south
  if (v < 0 || v > 1) return 1;
  const double centre = 160 + 5 * std::sin(v * 4.0 + 0.6) - 5 * v;
  double half = 33 - 4 * std::sin(v * 6.5) - 12 * std::pow(v, 2.5);
  if (v < 0.1) half *= std::sqrt(v / 0.1);          // round the north
  if (v > 0.88) half *= std::sqrt((1 - v) / 0.12);  // a tapering southern tip
  double d = std::fabs(x - centre) - half + 12 * (Fractal(x * 0.07, y * 0.07, 41) - 0.5) +
             4 * (Noise(x * 0.3, y * 0.3, 44) - 0.5);
  // Fjords: narrow wedges from the west coast running east and a little south.
  const double fjords[][3] = {{38, 0.6, 16}, {70, 0.3, 12}, {104, 0.5, 20}, {136, 0.7, 14}, {166, 0.4, 10}};
  for (const auto& f : fjords) {
    double along = x - 121;
    if (along < 0 || along > f[2] + 10) continue;
    double mid = f[0] + along * f[1] + 1.5 * std::sin(along * 0.5);
    double width = 2.4 * (1.0 - along / (f[2] + 10));
    if (std::fabs(y - mid) < width) d = std::max(d, 0.5);
  }
  const double bay = std::hypot((x - 198) / 9.0, (y - 78) / 12.0);
  if (bay < 1.0) d = std::max(d, 0.5);
  // Keep clear of the band's edges so the coast never runs straight along them.
  return std::max({d, 122.0 - x, x - 197.0});
}

// The neighbouring country to the north-east, joined to ours along a border.
bool Neighbour(int x, int y) {
  const double south = 96 + 14 * std::sin(x * 0.03) + 10 * (Fractal(x * 0.08, 3.0, 51) - 0.5);
  const double west = 182 + 8 * (Fractal(y * 0.08, 7.0, 52) - 0.5) + 0.08 * y;
  return y < south && x > west;
}

// A western coast across the sound, at the bottom left.
bool WestLand(int x, int y) {
  const double east = 46 - 0.5 * (200 - y) * 0.4 + 14 * (Fractal(y * 0.06, 1.0, 61) - 0.5) + 0.3 * (y - 120);
  return y > 118 + 10 * (Fractal(x * 0.07, 2.0, 62) - 0.5) && x < east;
}

// The border runs north to south a little inside the marker columns.
int Border(int y) { return 194 + static_cast<int>(std::lround(2 * std::sin(y * 0.21) + Noise(y * 0.3, 0, 53))); }

void Mountain(Canvas& c, int x, int y) {
  // A small peak drawn in the sea's blues, so it reads as relief without being white.
  for (int k = 0; k < 4; ++k) {
    c.Set(x - k, y + k, kBlue[11]);
    c.Set(x + k, y + k, kSnow[9]);
  }
  c.Set(x, y, kBlue[9]);
}

}  // namespace

Canvas DrawMap() {
  Canvas c(320, 200, kSky);
  // Sea: dark blue with dithered swell, darker toward the corners.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      double edge = std::hypot((x - 160) / 200.0, (y - 100) / 130.0);
      double t = 0.34 - 0.22 * edge + 0.06 * std::sin(x * 0.09 + y * 0.4 + 2 * Noise(x * 0.03, y * 0.03, 5)) +
                 0.05 * Noise(x * 0.08, y * 0.08, 3);
      c.Set(x, y, Dither(Ramp{kBlue.first, 9}, t, x, y));
    }
  // Grid of latitude and longitude, dotted.
  for (int y = 25; y < 200; y += 30)
    for (int x = 1; x < 320; x += 3) c.Set(x, y, kBlue[6]);
  for (int x = 40; x < 320; x += 60)
    for (int y = 1; y < 200; y += 3) c.Set(x, y, kBlue[6]);
  // Foreign coasts in cold grey-blue, then our land in white up to the border, then islets
  // off its coast: all the white inside the marker columns.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool ours = x >= kLandLeft && x <= std::min(kLandRight, Border(y)) && (Land(x, y) < 0 || Neighbour(x, y));
      if (ours) {
        c.Set(x, y, kMapWhite);
      } else if (Neighbour(x, y) || WestLand(x, y)) {
        c.Set(x, y, Dither(Ramp{kSnow.first + 3, 6}, 0.55 + 0.3 * (Fractal(x * 0.05, y * 0.05, 70) - 0.5), x, y));
      }
    }
  const double islets[][3] = {{126, 22, 2.5}, {124, 150, 2.0}, {197, 110, 2.0}, {194, 160, 2.5}, {130, 186, 1.6}};
  for (const auto& i : islets) c.FillEllipse(i[0], i[1], i[2] + 0.8, i[2], kMapWhite);
  // The border, dashed red on the foreign side.
  for (int y = 0; y < 200; ++y) {
    const int bx = Border(y) + 1;
    if (c.Get(bx - 1, y) == kMapWhite && Neighbour(bx, y) && y % 4 != 3) c.Set(bx, y, kRed[11]);
  }
  // Shallow water along every coast: two rings of lighter sea.
  const Ramp sea{kBlue.first, 9};
  auto isSea = [sea](uint8_t v) { return v >= sea.first && v <= sea.Lightest(); };
  Outline(c, [&](uint8_t v) { return !isSea(v); }, kSnow[8]);
  Outline(c, [&](uint8_t v) { return !isSea(v); }, kBlue[10]);
  // Lakes and fells, sparing enough white for a hundred markers.
  c.FillEllipse(150, 44, 4, 2, kBlue[11]);
  c.FillEllipse(172, 98, 2, 4, kBlue[11]);
  c.FillEllipse(150, 140, 3, 2, kBlue[11]);
  for (const auto& m : {std::pair{166, 30}, {176, 34}, {140, 74}, {170, 124}, {160, 168}}) Mountain(c, m.first, m.second);
  // Drifting ice far out at sea, pale but never the land's white.
  Rng rng(7);
  for (int i = 0; i < 24; ++i) {
    double x = rng.Range(6, 314), y = rng.Range(6, 194);
    if (x > 104 && x < 216) continue;
    double r = rng.Range(1.5, 4);
    c.FillEllipse(x, y, r + 1, r * 0.6, kSnow[13]);
    c.Set(static_cast<int>(x - r), static_cast<int>(y), kSnow[15]);
  }
  // Compass rose.
  const int cx = 264, cy = 150;
  for (int k = -15; k <= 15; ++k) {
    int w = 3 - std::abs(k) / 5;
    for (int j = -w; j <= w; ++j) {
      c.Set(cx + j, cy + k, j <= 0 ? kGold[13] : kGold[8]);
      c.Set(cx + k, cy + j, j <= 0 ? kGold[11] : kGold[7]);
    }
  }
  for (int k = -7; k <= 7; ++k) {
    c.Set(cx + k, cy + k, kGold[10]);
    c.Set(cx + k, cy - k, kGold[10]);
  }
  c.FillEllipse(cx + 0.5, cy + 0.5, 2, 2, kRed[12]);
  DrawText(c, cx - 3, cy - 27, "N", kCream);
  // Title cartouche.
  const int tx = 16, ty = 16, tw = TextWidth("LAHJAKARTTA") + 14, th = 32;
  c.FillRect(tx - 1, ty - 1, tw + 2, th + 2, kInk);
  for (int y = ty; y < ty + th; ++y)
    for (int x = tx; x < tx + tw; ++x)
      c.Set(x, y, Dither(Ramp{kBrown.first + 2, 8}, 0.6 - 0.3 * (y - ty) / th + 0.1 * Noise(x * 0.2, y * 0.2, 8), x, y));
  c.HLine(tx, tx + tw - 1, ty, kGold[12]);
  c.HLine(tx, tx + tw - 1, ty + th - 1, kGold[6]);
  DrawText(c, tx + 8, ty + 6, "LAHJAKARTTA", kBlack);
  DrawText(c, tx + 7, ty + 5, "LAHJAKARTTA", kCream);
  DrawText(c, tx + 7, ty + 19, "gift map", kGold[12]);
  // A double frame round the whole chart.
  for (int k : {1, 3}) {
    uint8_t col = k == 1 ? kGold[9] : kGold[5];
    c.HLine(k, 319 - k, k, col);
    c.HLine(k, 319 - k, 199 - k, col);
    c.VLine(k, k, 199 - k, col);
    c.VLine(319 - k, k, 199 - k, col);
  }
  return c;
}

}  // namespace artgen
