// The menu: an empty night sky on top for the snowfall, the name and the four keys on a
// hanging board, northern lights and stars around it, and the parade's clear lane over a floor.
#include <cmath>

#include "tools/artgen/font.h"
#include "tools/artgen/pictures.h"

namespace artgen {
namespace {

constexpr int kSnowRows = 60;       // rows 0..59: snow falls and leaves colour 0 behind
constexpr int kParadeTop = 155;     // rows 155..170: the gifts of the parade roll here
constexpr int kParadeFloor = 171;   // their bottom edge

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

}  // namespace

Canvas DrawMenu() {
  Canvas c(320, 200, kSky);
  Aurora(c, kSnowRows, 112);
  // Stars around the board, none in the snow rows.
  Rng rng(4242);
  for (int i = 0; i < 40; ++i) {
    int x = rng.Below(320), y = kSnowRows + 2 + rng.Below(kParadeTop - kSnowRows - 6);
    if (x > 52 && x < 268) continue;  // behind the board
    DrawStar(c, x, y, rng.Below(3));
  }
  DrawMoon(c, 292, 84, 12);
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
