// Raster primitives, fills, dithering and noise for the picture maker.
#include "tools/artgen/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace artgen {

// Drawing of every shape ends in Set, which drops pixels outside the row-major buffer, so shapes
// may hang over an edge. The shader fills test Inside first, so a shader is called only for pixels
// on the canvas. Dithering and noise depend on nothing but their arguments, so repeated calls
// agree; Rng alone carries state from call to call.
Canvas::Canvas(int w, int h, uint8_t fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

uint8_t Canvas::Get(int x, int y) const {
  return Inside(x, y) ? pixels[static_cast<size_t>(y) * width + x] : kSky;
}

void Canvas::Set(int x, int y, uint8_t colour) {
  if (Inside(x, y)) pixels[static_cast<size_t>(y) * width + x] = colour;
}

void Canvas::FillRect(int x, int y, int w, int h, uint8_t colour) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) Set(i, j, colour);
}

void Canvas::HLine(int x1, int x2, int y, uint8_t colour) {
  if (x1 > x2) std::swap(x1, x2);
  for (int x = x1; x <= x2; ++x) Set(x, y, colour);
}

void Canvas::VLine(int x, int y1, int y2, uint8_t colour) {
  if (y1 > y2) std::swap(y1, y2);
  for (int y = y1; y <= y2; ++y) Set(x, y, colour);
}

void Canvas::Line(int x1, int y1, int x2, int y2, uint8_t colour) {
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Set(x1, y1, colour);
    if (x1 == x2 && y1 == y2) break;
    // Both tests use the same e2, so one pass can step in x and y together. From (0,0) to (3,1),
    // err starts at 2 and the pixels are (0,0), (1,0), (2,1), (3,1).
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void Canvas::FillEllipse(double cx, double cy, double rx, double ry, uint8_t colour) {
  artgen::FillEllipse(*this, cx, cy, rx, ry, [colour](int, int) { return colour; });
}

void Canvas::Blit(const Canvas& src, int x, int y, int key) {
  for (int j = 0; j < src.height; ++j)
    for (int i = 0; i < src.width; ++i) {
      uint8_t v = src.Get(i, j);
      if (key < 0 || v != key) Set(x + i, y + j, v);
    }
}

void FillRect(Canvas& c, int x, int y, int w, int h, const Shader& shade) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (c.Inside(i, j)) c.Set(i, j, shade(i, j));
}

void FillEllipse(Canvas& c, double cx, double cy, double rx, double ry, const Shader& shade) {
  int y0 = static_cast<int>(std::floor(cy - ry)), y1 = static_cast<int>(std::ceil(cy + ry));
  int x0 = static_cast<int>(std::floor(cx - rx)), x1 = static_cast<int>(std::ceil(cx + rx));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // Distance is measured from the pixel's centre, hence the 0.5.
      double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0 && c.Inside(x, y)) c.Set(x, y, shade(x, y));
    }
}

void FillPolygon(Canvas& c, const std::vector<Pt>& corners, const Shader& shade) {
  if (corners.size() < 3) return;
  double top = corners[0].y, bottom = corners[0].y;
  for (const Pt& p : corners) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  for (int y = static_cast<int>(std::floor(top)); y <= static_cast<int>(std::ceil(bottom)); ++y) {
    double sy = y + 0.5;
    std::vector<double> xs;
    for (size_t i = 0; i < corners.size(); ++i) {
      Pt a = corners[i], b = corners[(i + 1) % corners.size()];
      // Half-open test: a corner shared by two edges that carry on downwards counts once, keeping
      // the crossings paired. Horizontal edges never pass, so the division below cannot be by
      // zero.
      if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
        xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    // Fills pixels whose centres lie between paired crossings: 2.3 to 5.6 gives x = 2 to 5.
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      for (int x = static_cast<int>(std::ceil(xs[i] - 0.5)); x + 0.5 <= xs[i + 1]; ++x)
        if (c.Inside(x, y)) c.Set(x, y, shade(x, y));
  }
}

void FillPolygon(Canvas& c, const std::vector<Pt>& corners, uint8_t colour) {
  FillPolygon(c, corners, [colour](int, int) { return colour; });
}

void Outline(Canvas& c, const std::function<bool(uint8_t)>& inside, uint8_t colour, int x0, int y0, int x1,
             int y1) {
  if (x1 < 0) x1 = c.width - 1;
  if (y1 < 0) y1 = c.height - 1;
  Canvas snap = c;
  // Off-canvas neighbours count as outside here, whereas Get alone would report them as kSky and a
  // predicate accepting sky would match.
  auto in = [&](int x, int y) { return snap.Inside(x, y) && inside(snap.Get(x, y)); };
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (!in(x, y) && (in(x - 1, y) || in(x + 1, y) || in(x, y - 1) || in(x, y + 1))) c.Set(x, y, colour);
}

double Bayer(int x, int y) {
  static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // Thresholds run from 1/32 to 31/32, so a share of 0 never passes and 1 always does. Masking
  // with 3 also tiles negative coordinates.
  return (m[y & 3][x & 3] + 0.5) / 16.0;
}

uint8_t Dither(Ramp ramp, double t, int x, int y) {
  // With 9 entries and t = 0.3, v is 2.4: entry 3 goes to the 6 of 16 pixels whose threshold is
  // below 0.4, entry 2 to the rest. At t = 1 the fraction is 0, so base + 1 never runs past the
  // ramp.
  double v = std::clamp(t, 0.0, 1.0) * (ramp.count - 1);
  int base = static_cast<int>(std::floor(v));
  double frac = v - base;
  return ramp[frac > Bayer(x, y) ? base + 1 : base];
}

uint8_t Dither2(uint8_t a, uint8_t b, double t, int x, int y) { return t > Bayer(x, y) ? b : a; }

// Zero would map to itself forever, which is why the constructor replaces a zero seed with 1.
uint32_t Rng::Next() {
  // xorshift32
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

namespace {

double Hash(int x, int y, uint32_t seed) {
  // Unsigned arithmetic wraps, so negative lattice coordinates hash predictably.
  uint32_t h =
      static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / 16777215.0;
}

}  // namespace

double Noise(double x, double y, uint32_t seed) {
  int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  double fx = x - xi, fy = y - yi;
  // Eased weights have zero slope at lattice points, so neighbouring cells meet without a crease.
  double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  double a = Hash(xi, yi, seed), b = Hash(xi + 1, yi, seed);
  double c = Hash(xi, yi + 1, seed), d = Hash(xi + 1, yi + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

}  // namespace artgen
