// The title: the game's name in large shaded letters over a snowy night with a cabin and pines.
#include "tools/artgen/title_picture.h"

#include <cmath>

#include "fb/frame.h"
#include "tools/artgen/font.h"
#include "tools/artgen/scenery.h"
#include "tools/artgen/sprites.h"

namespace artgen {

Canvas DrawTitle() {
  Canvas c(kFbWidth, kFbHeight, kSky);
  // Sky: dithered gradient from deep night down to a dusky blue at the horizon.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      double t = std::pow(y / 150.0, 1.4);
      c.Set(x, y, t < 0.04 ? kSky : Dither(kNight, t, x, y));
    }
  Rng rng(1995);
  for (int i = 0; i < 90; ++i) {
    int x = rng.Below(320), y = rng.Below(110);
    DrawStar(c, x, y, rng.Unit() < 0.15 ? 2 : rng.Below(2));
  }
  DrawMoon(c, 262, 36, 18);
  // Far hills, then near snowfields.
  for (int x = 0; x < 320; ++x) {
    int far = 128 + static_cast<int>(10 * std::sin(x * 0.02 + 0.5) + 6 * Noise(x * 0.05, 1, 3));
    for (int y = far; y < 200; ++y) c.Set(x, y, Dither(kSnow, 0.25 + 0.2 * (y - far) / 30.0, x, y));
    int nearTop = 158 + static_cast<int>(8 * std::sin(x * 0.013 + 2.0) + 4 * Noise(x * 0.04, 2, 4));
    for (int y = nearTop; y < 200; ++y) {
      double t = y == nearTop ? 1.0 : 0.9 - 0.5 * (y - nearTop) / 40.0;
      c.Set(x, y, Dither(kSnow, t, x, y));
    }
  }
  // Distant pines along the far hills.
  for (int i = 0; i < 12; ++i) {
    int x = 8 + i * 27 + rng.Below(10);
    DrawPine(c, x, 140 + rng.Below(8), 16 + rng.Below(10), 100 + i);
  }
  // Cabin with lit windows.
  const int hx = 40, hy = 136, hw = 56, hh = 30;
  for (int y = hy; y < hy + hh; ++y)
    for (int x = hx; x < hx + hw; ++x) {
      int inLog = (y - hy) % 5;
      c.Set(x, y, inLog == 4 ? kBrown[2] : Dither(Ramp{kBrown.first, 10}, 0.45 + 0.08 * inLog, x, y));
    }
  FillPolygon(c, {{hx - 6.0, hy + 0.0}, {hx + hw / 2.0, hy - 22.0}, {hx + hw + 6.0, hy + 0.0}},
              [&](int x, int y) {
                return Dither(kSnow, 0.95 - 0.4 * (x - hx) / double(hw) - 0.1 * ((y - hy) % 3 == 0), x, y);
              });
  // Chimney on the left slope, clear of the lettering above.
  for (int y = hy - 22; y < hy - 9; ++y)
    for (int x = hx + 8; x < hx + 15; ++x) c.Set(x, y, Dither(kRed, 0.55 - 0.05 * (x - hx - 8), x, y));
  c.HLine(hx + 7, hx + 15, hy - 23, kSnow[15]);
  c.HLine(hx + 7, hx + 15, hy - 22, kSnow[12]);
  for (int w = 0; w < 2; ++w) {
    int wx = hx + 8 + w * 28, wy = hy + 8;
    for (int y = wy; y < wy + 12; ++y)
      for (int x = wx; x < wx + 12; ++x) c.Set(x, y, Dither(kGlow, 0.95 - 0.05 * (y - wy), x, y));
    c.VLine(wx + 5, wy, wy + 11, kBrown[5]);
    c.HLine(wx, wx + 11, wy + 5, kBrown[5]);
  }
  // Smoke curling from the chimney.
  for (int i = 0; i < 16; ++i) {
    const double y = hy - 26 - i * 1.7, x = hx + 11 - i * 0.9 + 2.5 * std::sin(i * 0.5);
    const double alpha = 0.75 * (1.0 - i / 17.0);
    FillEllipse(c, x, y, 1.4 + i * 0.2, 1.1 + i * 0.12, [&c, i, alpha](int px, int py) {
      return Dither2(c.Get(px, py), Grey(44 - i), alpha, px, py);
    });
  }
  // Near pines on both sides.
  DrawPine(c, 16, 186, 64, 7);
  DrawPine(c, 300, 190, 78, 8);
  DrawPine(c, 272, 184, 46, 9);
  DrawPine(c, 118, 176, 34, 10);
  // A heap of gifts in the snow.
  const int gifts[][3] = {{196, 176, 1}, {212, 178, 3}, {204, 166, 2}, {228, 180, 4}};
  for (const auto& g : gifts) c.Blit(DrawGift(g[2]), g[0] - 8, g[1] - 16, kSky);
  // The name.
  FancyText style;
  style.scale = 4;
  style.fill = kGold;
  style.shadowDx = 3;
  style.shadowDy = 3;
  DrawFancyText(c, 160 - TextWidth("GIFT", 4) / 2, 46, "GIFT", style);
  DrawFancyText(c, 160 - TextWidth("RELAY", 4) / 2, 86, "RELAY", style);
  // Falling snow over everything.
  Rng flakes(25);
  for (int i = 0; i < 160; ++i) {
    int x = flakes.Below(320), y = flakes.Below(200);
    c.Set(x, y, flakes.Unit() < 0.3 ? kSnow[15] : kSnow[12]);
  }
  return c;
}

}  // namespace artgen
