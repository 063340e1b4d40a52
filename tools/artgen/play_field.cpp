// The play field: workshop and conveyor on the left, the elf's snowy ground, the sleigh on the
// right. Everything the gifts and the elf pass over stays colour 0 (the game erases to it).
#include "tools/artgen/play_field.h"

#include <cmath>

#include "game/geometry.h"
#include "tools/artgen/font.h"
#include "tools/artgen/scenery.h"

namespace artgen {
namespace {

// Where the game moves things, as the picture must leave them.
constexpr int kConveyorTop = kPlayStartY;         // gifts slide in with their bottom edge on this row
constexpr int kConveyorEnd = 51;                  // last column under the entry line; gifts fall from x = 60
constexpr int kElfFeet = kElfY + kElfHeight - 1;  // last row of the elf's box
constexpr int kChuteTop = static_cast<int>(kCatchY);  // delivered gifts slide out on this row
constexpr int kChuteStart =
    static_cast<int>(kStretchEndX) + kGiftSize / 2;  // first column right of the fall area

// Snow from row `top` down; `bumps` lets the surface sink by up to that many rows.
void SnowBank(Canvas& c, int x0, int x1, int top, int bottom, uint32_t seed, double bumps = 0) {
  for (int x = x0; x <= x1; ++x) {
    int surface = top + static_cast<int>(std::lround(bumps * Noise(x * 0.08, 0.5, seed)));
    for (int y = surface; y <= bottom; ++y) {
      double depth = static_cast<double>(y - surface) / std::max(1, bottom - surface);
      double t = 0.92 - 0.7 * depth - 0.22 * Noise(x * 0.12, y * 0.35, seed + 1);
      if (y == surface) t = 1.0;
      if (y == surface + 1) t = 0.9;
      c.Set(x, y, Dither(kSnow, t, x, y));
    }
  }
}

void Workshop(Canvas& c) {
  // Log wall.
  for (int y = 88; y <= 186; ++y)
    for (int x = 0; x <= kConveyorEnd; ++x) {
      int log = (y - 88) / 6, inLog = (y - 88) % 6;
      double t =
          0.55 + 0.12 * std::sin(inLog * 0.9) - 0.1 * (inLog == 5) + 0.08 * Noise(x * 0.2 + log * 7, log, 5);
      uint8_t col = inLog == 5 ? kBrown[2] : Dither(Ramp{kBrown.first, 12}, t, x, y);
      if ((x + log * 13) % 29 == 0 && inLog > 0 && inLog < 5) col = kBrown[3];  // knots
      c.Set(x, y, col);
    }
  // Corner post at the right edge.
  for (int y = 86; y <= 186; ++y) {
    c.Set(kConveyorEnd - 3, y, kBrown[9]);
    c.Set(kConveyorEnd - 2, y, kBrown[7]);
    c.Set(kConveyorEnd - 1, y, kBrown[5]);
    c.Set(kConveyorEnd, y, kInk);
  }
  // Lit window with a cross frame and a wreath of holly above.
  const int wx = 8, wy = 100, ww = 26, wh = 22;
  c.FillRect(wx - 2, wy - 2, ww + 4, wh + 4, kBrown[4]);
  for (int y = wy; y < wy + wh; ++y)
    for (int x = wx; x < wx + ww; ++x) {
      double d = std::hypot((x - (wx + ww / 2.0)) / ww, (y - (wy + wh * 0.65)) / wh);
      c.Set(x, y, Dither(kGlow, 1.0 - 1.1 * d, x, y));
    }
  c.FillRect(wx + ww / 2 - 1, wy, 2, wh, kBrown[6]);
  c.FillRect(wx, wy + wh / 2 - 1, ww, 2, kBrown[6]);
  c.HLine(wx - 3, wx + ww + 2, wy + wh + 2, kSnow[14]);  // snow on the sill
  c.HLine(wx - 2, wx + ww + 1, wy + wh + 3, kSnow[9]);
  // Light spilling onto the snow below the window is added after the ground is drawn.
  // Door with a wreath.
  const int dx = 22, dy = 146, dw = 20, dh = 40;
  c.FillRect(dx - 2, dy - 2, dw + 4, dh + 2, kBrown[3]);
  for (int y = dy; y < dy + dh; ++y)
    for (int x = dx; x < dx + dw; ++x) {
      int plank = (x - dx) / 5;
      double t = 0.5 + 0.1 * ((x - dx) % 5 == 0 ? -1 : 1) + 0.05 * plank;
      c.Set(x, y, Dither(kRed, t, x, y));
    }
  c.FillRect(dx + dw - 5, dy + 20, 2, 2, kGold[13]);  // handle
  for (int a = 0; a < 24; ++a) {
    double ang = a * 3.14159265 * 2 / 24;
    int x = dx + dw / 2 + static_cast<int>(std::lround(6 * std::cos(ang)));
    int y = dy + 10 + static_cast<int>(std::lround(6 * std::sin(ang)));
    c.Set(x, y, kGreen[6 + (a % 3) * 2]);
    c.Set(x + (x > dx + dw / 2 ? -1 : 1), y, kGreen[5]);
  }
  c.Set(dx + dw / 2 - 3, dy + 14, kRed[13]);
  c.Set(dx + dw / 2 + 3, dy + 13, kRed[13]);
  c.Set(dx + dw / 2, dy + 4, kRed[12]);
  c.Set(dx + dw / 2 - 1, dy + 4, kRed[12]);
  // Lettering over the door.
  DrawText(c, 8, 134, "PAJA", kGold[13]);
  // The roof edge carrying the conveyor: belt on rows 80..83, rollers below, eave with icicles.
  for (int x = 0; x <= kConveyorEnd; ++x) {
    c.Set(x, kConveyorTop, Grey(40));
    c.Set(x, kConveyorTop + 1, (x % 4 == 0) ? Grey(18) : Grey(28));
    c.Set(x, kConveyorTop + 2, Grey(20));
    c.Set(x, kConveyorTop + 3, Grey(10));
  }
  for (int r = 0; r < 5; ++r) {
    int rx = 5 + r * 10;
    c.FillEllipse(rx + 0.5, kConveyorTop + 5.5, 3, 2.2, Grey(24));
    c.Set(rx - 1, kConveyorTop + 4, Grey(44));
    c.Set(rx + 1, kConveyorTop + 6, Grey(8));
  }
  for (int x = 0; x <= kConveyorEnd; ++x) {
    c.Set(x, 86, kSnow[14]);
    c.Set(x, 87, kSnow[11]);
    int icicle = (x * 7 + 3) % 11;
    if (icicle < 5 && x < kConveyorEnd - 3)
      for (int k = 0; k < icicle; ++k) c.Set(x, 88 + k, k == icicle - 1 ? kSnow[9] : kSnow[13]);
  }
  // End stop of the belt.
  c.FillRect(kConveyorEnd - 1, kConveyorTop, 2, 8, Grey(14));
}

void Sleigh(Canvas& c) {
  // A wooden slide from the fall area to the sleigh, its top on the delivery row.
  for (int x = kChuteStart; x <= 253; ++x) {
    c.Set(x, kChuteTop, kBrown[14]);
    c.Set(x, kChuteTop + 1, kBrown[11]);
    c.Set(x, kChuteTop + 2, kBrown[8]);
    c.Set(x, kChuteTop + 3, kBrown[5]);
    c.Set(x, kChuteTop + 4, kInk);
  }
  for (int px : {214, 244}) {
    for (int y = kChuteTop + 5; y < 186; ++y) {
      c.Set(px, y, kBrown[9]);
      c.Set(px + 1, y, kBrown[6]);
      c.Set(px + 2, y, kBrown[4]);
    }
  }
  // Sleigh body: flat load bed on the delivery row, curved front low on the right.
  const int sx0 = 252, sy0 = kChuteTop, sy1 = 176;
  for (int y = sy0; y <= sy1; ++y) {
    double k = static_cast<double>(y - sy0) / (sy1 - sy0);
    int x0 = sx0 + static_cast<int>(6 * k * k);
    for (int x = x0; x < 320; ++x) {
      double t = 0.85 - 0.5 * k;
      uint8_t col = Dither(kRed, t, x, y);
      if (y == sy0) col = kGold[13];
      if (y == sy0 + 1) col = kGold[9];
      if (y == sy0 + 2) col = kRed[4];
      if (y == sy1 - 1) col = kGold[11];
      if (y == sy1) col = kGold[7];
      if (x == x0) col = kInk;
      c.Set(x, y, col);
    }
  }
  // Gold scrollwork on the side.
  for (int i = 0; i < 3; ++i) {
    int cx = 272 + i * 18, cy = 163;
    for (int a = 0; a < 20; ++a) {
      double ang = a * 0.45;
      double r = 1.0 + a * 0.28;
      c.Set(cx + static_cast<int>(std::lround(r * std::cos(ang))),
            cy + static_cast<int>(std::lround(r * std::sin(ang))), a % 2 ? kGold[12] : kGold[14]);
    }
  }
  // Runners and struts.
  for (int x = 256; x < 320; ++x) {
    c.Set(x, 185, Grey(46));
    c.Set(x, 186, Grey(30));
    c.Set(x, 187, Grey(14));
  }
  for (int a = 0; a < 8; ++a) c.Set(256 - a / 2, 184 - a, Grey(46 - a * 2));
  for (int px : {266, 300})
    for (int y = sy1 + 1; y < 185; ++y) {
      c.Set(px, y, Grey(36));
      c.Set(px + 1, y, Grey(20));
    }
}

}  // namespace

Canvas DrawPlayField() {
  Canvas c(kFbWidth, kFbHeight, kSky);
  // Sky over the workshop, the only sky nothing crosses.
  DrawMoon(c, 24, 34, 11);
  const int stars[][3] = {{6, 14, 1},  {44, 18, 2}, {12, 54, 1}, {40, 50, 0},
                          {48, 36, 1}, {4, 40, 0},  {30, 58, 0}, {20, 13, 0}};
  for (const auto& s : stars) DrawStar(c, s[0], s[1], s[2]);
  Workshop(c);
  Sleigh(c);
  // Ground: snow all along the bottom, under the elf from row 182.
  SnowBank(c, 0, 319, kElfFeet + 1, 199, 11);
  // Warm light from the door on the snow.
  for (int y = 183; y < 199; ++y)
    for (int x = 14; x < 52; ++x) {
      double d = std::hypot((x - 32) / 18.0, (y - 183) / 10.0);
      if (d < 1.0 && Bayer(x, y) > d) c.Set(x, y, kGlow[7]);
    }
  // Snow drifts in front of the workshop and the sleigh's runners.
  SnowBank(c, 0, 50, 184, 199, 12, 2);
  SnowBank(c, 208, 319, 186, 199, 13, 2);
  // Lane marks: a striped mat under each of the four places the elf can stand, with its
  // shadow on the snow.
  for (int lane = 0; lane < 4; ++lane) {
    const int x0 = 67 + 40 * lane - 2, x1 = x0 + 19;
    for (int x = x0; x <= x1; ++x) {
      const bool red = ((x - x0) / 3) % 2 == 0;
      const bool end = x == x0 || x == x1;
      c.Set(x, 183, end ? kRed[5] : red ? kRed[12] : kSnow[15]);
      c.Set(x, 184, end ? kRed[4] : red ? kRed[9] : kSnow[12]);
      c.Set(x, 185, kSnow[4]);
    }
  }
  // Glints in the snow.
  Rng glint(99);
  for (int i = 0; i < 40; ++i) c.Set(glint.Below(320), 186 + glint.Below(13), kSnow[15]);
  // Little pines on the ground between the sleigh struts and beside the workshop.
  DrawPine(c, 232, 186, 30, 3);
  return c;
}

}  // namespace artgen
