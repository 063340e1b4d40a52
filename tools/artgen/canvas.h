// A small indexed raster and the drawing helpers the pictures are made with.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/artgen/palette.h"

namespace artgen {

struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // row-major palette indices

  Canvas(int w, int h, uint8_t fill = kSky);
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  uint8_t Get(int x, int y) const;
  void Set(int x, int y, uint8_t colour);  // clipped
  void FillRect(int x, int y, int w, int h, uint8_t colour);
  void HLine(int x1, int x2, int y, uint8_t colour);
  void VLine(int x, int y1, int y2, uint8_t colour);
  void Line(int x1, int y1, int x2, int y2, uint8_t colour);
  void FillEllipse(double cx, double cy, double rx, double ry, uint8_t colour);
  // Copies `src` with its top-left at (x, y); pixels equal to `key` are skipped when key >= 0.
  void Blit(const Canvas& src, int x, int y, int key = -1);
};

// Per-pixel colour for the filling helpers.
using Shader = std::function<uint8_t(int x, int y)>;

void FillRect(Canvas& c, int x, int y, int w, int h, const Shader& shade);
void FillEllipse(Canvas& c, double cx, double cy, double rx, double ry, const Shader& shade);
// Even-odd scan-line fill of a closed polygon given by its corner points.
struct Pt {
  double x, y;
};
void FillPolygon(Canvas& c, const std::vector<Pt>& corners, const Shader& shade);
void FillPolygon(Canvas& c, const std::vector<Pt>& corners, uint8_t colour);
// Draws `colour` on every pixel that is not `inside` but touches one that is (4-neighbours),
// judged on a snapshot so the outline does not feed itself.
void Outline(Canvas& c, const std::function<bool(uint8_t)>& inside, uint8_t colour, int x0 = 0, int y0 = 0,
             int x1 = -1, int y1 = -1);

// Ordered 4 x 4 dither threshold in [0, 1).
double Bayer(int x, int y);
// Picks an entry of `ramp` for the continuous shade t (0 = darkest, 1 = lightest), dithering
// between the two nearest entries.
uint8_t Dither(Ramp ramp, double t, int x, int y);
// Between two arbitrary colours: `b` with probability t in the ordered pattern.
uint8_t Dither2(uint8_t a, uint8_t b, double t, int x, int y);

// A fixed-seed generator, so every run draws the same pictures.
class Rng {
 public:
  explicit Rng(uint32_t seed) : state_(seed ? seed : 1u) {}
  uint32_t Next();
  double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }  // [0, 1)
  int Below(int n) { return static_cast<int>(Unit() * n); }
  double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

 private:
  uint32_t state_;
};

// Smooth value noise in [0, 1], deterministic in (x, y, seed).
double Noise(double x, double y, uint32_t seed);

}  // namespace artgen
