// The menu: an empty night sky on top for the snowfall, the name and the four keys on a
// hanging board, northern lights and stars around it, and the parade's clear lane over a floor.
#include "tools/artgen/menu_picture.h"

#include <cmath>

#include "game/geometry.h"
#include "tools/artgen/font.h"
#include "tools/artgen/scenery.h"

namespace artgen {
namespace {

constexpr int kSnowRows = kLowestFlakeRow + 2;  // rows 0..59: snow falls and leaves colour 0 behind
constexpr int kParadeTop = 155;                 // rows 155..170: the gifts of the parade roll here
constexpr int kParadeFloor = kParadeStartY;     // their bottom edge

void Aurora(Canvas& c, int y0, int y1) {
  for (int y = y0; y <= y1; ++y)
    for (int x = 0; x < c.width; ++x) {
      // A curtain whose lower edge waves; brightest near that edge, fading upward.
      double edge = y0 + 22 + 10 * std::sin(x * 0.025 + 1.3) + 5 * std::sin(x * 0.071);
      double above = edge - y;
      if (above < 0 || above > 34) continue;
      double streak = 0.6 + 0.4 * Noise(x * 0.22, 0.0, 9);
      double t = (1.0 - above / 34.0) * streak * 0.75;
      t *= std::min(1.0, (y - y0) / 14.0);  // fade out before the snow rows, no hard edge
      if (t < 0.08) continue;
      c.Set(x, y, Dither2(kSky, Dither(kAurora, t, x, y), std::min(1.0, t * 2.2), x, y));
    }
}

// A drift of snow across the bottom of the scene, its top edge rolling, lit from the moon.
void SnowBank(Canvas& c, int x0, int x1, int top, int bottom) {
  for (int x = x0; x <= x1; ++x) {
    const int edge = top + static_cast<int>(std::lround(3 * std::sin(x * 0.09) + 2 * Noise(x * 0.15, 0, 61)));
    for (int y = edge; y <= bottom; ++y) {
      const double t =
          0.92 - 0.5 * (y - edge) / double(bottom - top + 4) + 0.08 * Noise(x * 0.2, y * 0.3, 62);
      c.Set(x, y, y == edge ? kSnow[15] : Dither(kSnow, t, x, y));
    }
  }
}

// A log cottage with a snowy roof, warm light in its windows and smoke from the chimney.
void Cottage(Canvas& c, int x, int baseY) {
  const int w = 36, wallH = 20, roofH = 14;
  const int wallTop = baseY - wallH;
  for (int y = wallTop; y < baseY; ++y)
    for (int i = x; i < x + w; ++i) {
      const bool seam = (y - wallTop) % 4 == 3;
      c.Set(i, y, seam ? kBrown[2] : Dither(Ramp{kBrown.first + 2, 6}, 0.55 - 0.3 * (i - x) / w, i, y));
    }
  // Chimney first, so the roof's snow overlaps its foot.
  c.FillRect(x + 25, wallTop - roofH - 2, 5, 10, kRed[5]);
  c.HLine(x + 24, x + 30, wallTop - roofH - 3, kSnow[14]);
  for (int k = 0; k < 5; ++k) c.Set(x + 25 + k, wallTop - roofH + 2 + (k % 2), kRed[3]);
  // The roof: a gable wider than the walls, thick snow along its slopes.
  for (int y = 0; y <= roofH; ++y) {
    const double half = (w / 2.0 + 4) * y / roofH;
    const int mid = x + w / 2;
    for (int i = static_cast<int>(mid - half); i <= mid + half; ++i) {
      const double edge = std::min(i - (mid - half), (mid + half) - i);
      uint8_t col = edge < 2.5 || y < 3 ? kSnow[15] : (i < mid ? kSnow[12] : kSnow[10]);
      if (y == roofH) col = kSnow[9];
      c.Set(i, wallTop - roofH + y, col);
    }
  }
  // Icicles under the eaves.
  for (int i = x - 3; i < x + w + 3; i += 3) c.VLine(i, wallTop + 1, wallTop + 1 + (i * 7) % 3, kSnow[13]);
  // Two lit windows and a door with a wreath.
  for (int wx : {x + 4, x + 24}) {
    c.FillRect(wx - 1, wallTop + 5, 10, 9, kBrown[1]);
    for (int y = wallTop + 6; y < wallTop + 13; ++y)
      for (int i = wx; i < wx + 8; ++i)
        c.Set(i, y, Dither(kGlow, 0.95 - 0.5 * (y - wallTop - 6) / 7.0, i, y));
    c.VLine(wx + 4, wallTop + 6, wallTop + 12, kBrown[3]);
    c.HLine(wx, wx + 7, wallTop + 9, kBrown[3]);
    c.HLine(wx - 1, wx + 8, wallTop + 14, kSnow[14]);
    // Light spilling on the snow below.
    for (int y = baseY; y < baseY + 3; ++y)
      for (int i = wx - 1; i < wx + 9; ++i)
        if ((i + y) % 2 == 0) c.Set(i, y, kGold[13]);
  }
  c.FillRect(x + 14, wallTop + 6, 8, wallH - 6, kBrown[4]);
  c.VLine(x + 20, wallTop + 13, wallTop + 14, kGold[12]);
  c.FillEllipse(x + 18, wallTop + 9.5, 2.5, 2.5, kGreen[7]);
  c.Set(x + 17, wallTop + 9, kSky);
  c.Set(x + 18, wallTop + 9, kBrown[4]);
  c.Set(x + 18, wallTop + 11, kRed[13]);
  // Smoke drifting up and to the right, thinning as it rises.
  for (int k = 0; k < 7; ++k) {
    const double sx = x + 27.5 + k * 2.2 + 2 * std::sin(k * 1.3), sy = wallTop - roofH - 6 - k * 5.0;
    const double r = 1.5 + k * 0.45;
    FillEllipse(c, sx, sy, r, r * 0.8,
                [k](int i, int j) { return Dither2(kSky, Grey(46 - 3 * k), 0.6 - 0.07 * k, i, j); });
  }
}

// A street lamp: an iron post and a lantern with a soft, dithered glow round it.
void LampPost(Canvas& c, int x, int baseY) {
  const int top = baseY - 44;
  for (int y = top - 12; y <= top + 12; ++y)
    for (int i = x - 12; i <= x + 12; ++i) {
      const double d = std::hypot(i - x, (y - top) * 1.1);
      if (d > 12 || c.Get(i, y) != kSky) continue;
      const double t = 1 - d / 12;
      if (t * 0.8 > Bayer(i, y)) c.Set(i, y, t > 0.55 ? kGlow[4] : t > 0.3 ? kGlow[1] : kNight[7]);
    }
  c.FillRect(x - 1, top + 4, 2, baseY - top - 4, kInk);
  c.FillRect(x - 2, baseY - 4, 4, 4, kInk);
  c.HLine(x - 3, x + 3, top + 4, kInk);
  c.FillRect(x - 3, top - 3, 7, 7, kGlow[7]);
  c.FillRect(x - 2, top - 2, 5, 5, kGlow[8]);
  c.HLine(x - 4, x + 4, top - 4, kInk);
  c.HLine(x - 3, x + 3, top - 5, kInk);
  c.Set(x, top - 6, kInk);
  c.HLine(x - 3, x + 3, top - 6, kSnow[14]);
  c.VLine(x - 4, top - 3, top + 3, kInk);
  c.VLine(x + 4, top - 3, top + 3, kInk);
  c.VLine(x, top - 3, top + 3, kGlow[6]);
  // A pool of light on the snow at its foot.
  for (int y = baseY; y < baseY + 3; ++y)
    for (int i = x - 9; i <= x + 9; ++i)
      if ((i + y) % 2 == 0 && std::abs(i - x) < 9 - (y - baseY) * 2) c.Set(i, y, kGold[13]);
}

// A snowman with a coal hat, a carrot nose and a red scarf.
void Snowman(Canvas& c, int x, int baseY) {
  const struct { double dy, r; } balls[] = {{-8, 8.5}, {-21, 6.5}, {-31, 5}};
  for (const auto& b : balls)
    FillEllipse(c, x, baseY + b.dy, b.r, b.r, [&](int i, int j) {
      const double dx = (i + 0.5 - x) / b.r, dy = (j + 0.5 - baseY - b.dy) / b.r;
      return Dither(kSnow, 0.95 - 0.45 * (dx - dy * 0.5 + 0.4), i, j);
    });
  const int head = baseY - 31;
  c.Set(x - 2, head - 1, kBlack);
  c.Set(x + 2, head - 1, kBlack);
  c.HLine(x + 1, x + 3, head + 1, kOrange[9]);
  c.Set(x + 1, head + 2, kOrange[6]);
  for (int k = -2; k <= 2; ++k) c.Set(x + k, head + 3 - (k * k > 1 ? 0 : 0), Grey(12));
  c.FillRect(x - 5, head + 5, 11, 2, kRed[11]);
  c.FillRect(x + 2, head + 7, 2, 5, kRed[9]);
  c.FillRect(x - 4, head - 10, 9, 6, kBlack);
  c.HLine(x - 6, x + 6, head - 4, kBlack);
  c.HLine(x - 4, x + 4, head - 6, kRed[10]);
  for (int k : {-20, -10}) c.Set(x, baseY + k + 2, kBlack);
  c.Set(x, baseY - 6, kBlack);
  // Twig arms.
  c.Line(x - 6, baseY - 22, x - 14, baseY - 28, kBrown[4]);
  c.Line(x - 12, baseY - 27, x - 13, baseY - 30, kBrown[4]);
  c.Line(x + 6, baseY - 22, x + 13, baseY - 26, kBrown[4]);
}

}  // namespace

Canvas DrawMenu() {
  Canvas c(kFbWidth, kFbHeight, kSky);
  Aurora(c, kSnowRows, 112);
  // Stars around the board, none in the snow rows.
  Rng rng(4242);
  for (int i = 0; i < 40; ++i) {
    int x = rng.Below(320), y = kSnowRows + 2 + rng.Below(kParadeTop - kSnowRows - 6);
    if (x > 52 && x < 268) continue;  // behind the board
    DrawStar(c, x, y, rng.Below(3));
  }
  DrawMoon(c, 300, 78, 10);
  // Scenery either side of the board, standing on drifts that end above the parade's lane.
  DrawPine(c, 30, 146, 62, 71);
  DrawPine(c, 50, 150, 34, 74);
  DrawPine(c, 276, 150, 40, 72);
  DrawPine(c, 314, 150, 54, 73);
  SnowBank(c, 0, 319, 145, kParadeTop - 1);
  Cottage(c, 3, 150);
  LampPost(c, 45, 152);
  Snowman(c, 296, 151);
  // The board.
  const int bx = 56, by = 62, bw = 208, bh = 90;
  for (int y = by; y < by + bh; ++y)
    for (int x = bx; x < bx + bw; ++x) {
      double t = 0.25 + 0.12 * Noise(x * 0.05, y * 0.5, 21) + 0.1 * (1.0 - (y - by) / double(bh));
      c.Set(x, y, Dither(Ramp{kBrown.first, 8}, t, x, y));
    }
  for (int k = 0; k < 3; ++k) {  // gold frame, lit top-left
    uint8_t light = kGold[14 - 3 * k], dark = kGold[8 - 2 * k];
    c.HLine(bx + k, bx + bw - 1 - k, by + k, light);
    c.VLine(bx + k, by + k, by + bh - 1 - k, light);
    c.HLine(bx + k, bx + bw - 1 - k, by + bh - 1 - k, dark);
    c.VLine(bx + bw - 1 - k, by + k, by + bh - 1 - k, dark);
  }
  // Snow on the board's top edge.
  for (int x = bx - 2; x < bx + bw + 2; ++x) {
    c.Set(x, by - 1, kSnow[15]);
    if ((x * 5) % 7 < 4) c.Set(x, by, kSnow[13]);
  }
  FancyText title;
  title.scale = 2;
  title.fill = kGold;
  DrawFancyText(c, 160 - TextWidth("GIFT RELAY", 2) / 2, by + 8, "GIFT RELAY", title);
  struct Line {
    const char* key;
    const char* finnish;
    const char* english;
  };
  const Line lines[] = {{"U", "Uusi peli", "new game"},
                        {"D", "Demo", "demo"},
                        {"E", "Enn\xE4tys", "record"},
                        {"L", "Lopeta", "quit"}};
  int y = by + 32;
  for (const Line& l : lines) {
    DrawText(c, bx + 17, y + 1, l.key, kBlack);
    DrawText(c, bx + 16, y, l.key, kRed[13]);
    DrawText(c, bx + 41, y + 1, l.finnish, kBlack);
    DrawText(c, bx + 40, y, l.finnish, kCream);
    DrawText(c, bx + 128, y, l.english, kBrown[12]);
    y += 13;
  }
  // Holly sprigs in the board's corners.
  for (int corner = 0; corner < 2; ++corner) {
    int hx = corner == 0 ? bx + 6 : bx + bw - 16, hy = by + 6;
    c.FillEllipse(hx + 3, hy + 3, 4, 2, kGreen[8]);
    c.FillEllipse(hx + 8, hy + 5, 4, 2, kGreen[6]);
    c.Set(hx + 5, hy + 3, kRed[13]);
    c.Set(hx + 6, hy + 4, kRed[11]);
    c.Set(hx + 4, hy + 4, kRed[9]);
  }
  // The floor the parade rolls on: a snowy shelf with a string of lights below its edge.
  for (int yy = kParadeFloor; yy < 200; ++yy)
    for (int x = 0; x < 320; ++x) {
      double t = yy == kParadeFloor ? 1.0 : 0.85 - 0.6 * (yy - kParadeFloor) / 28.0;
      c.Set(x, yy, Dither(kSnow, t + 0.1 * Noise(x * 0.1, yy * 0.2, 31), x, yy));
    }
  for (int x = 0; x < 320; ++x) {
    int wire = 182 + static_cast<int>(std::lround(3 * std::sin(x * 3.14159265 / 20)));
    c.Set(x, wire, kGreen[3]);
    if (x % 20 == 10) {
      const Ramp bulbs[] = {kRed, kGold, kBlue, kGreen, kViolet};
      Ramp b = bulbs[(x / 20) % 5];
      c.Set(x, wire + 1, b[9]);
      c.Set(x - 1, wire + 1, b[12]);
      c.Set(x, wire + 2, b[7]);
      c.Set(x - 1, wire + 2, b[10]);
    }
  }
  return c;
}

}  // namespace artgen
