// The map: a northern land in pure white (the only place index 255 appears) on a dark sea,
// inside the columns where the game looks for spots to put its markers.
#include "tools/artgen/map_picture.h"

#include <array>
#include <cmath>
#include <vector>

#include "game/art_contract.h"
#include "tools/artgen/font.h"
#include "tools/artgen/pixel_art.h"

namespace artgen {
namespace {

constexpr int kLandLeft = kMarkerBandLeft;  // markers are searched in these columns only
constexpr int kLandRight = kMarkerBandRight;
constexpr double kPi = 3.14159265358979;

double Fractal(double x, double y, uint32_t seed) {
  return 0.55 * Noise(x, y, seed) + 0.3 * Noise(x * 2.1, y * 2.1, seed + 1) +
         0.15 * Noise(x * 4.3, y * 4.3, seed + 2);
}

struct Knot {
  double y, x;
};

// A smooth curve through `knots` (sorted by y), eased between neighbours.
double Through(const std::vector<Knot>& knots, double y) {
  if (y <= knots.front().y) return knots.front().x;
  for (size_t i = 1; i < knots.size(); ++i)
    if (y <= knots[i].y) {
      const Knot a = knots[i - 1], b = knots[i];
      const double f = (1 - std::cos((y - a.y) / (b.y - a.y) * kPi)) / 2;
      return a.x + (b.x - a.x) * f;
    }
  return knots.back().x;
}

// The two coasts, north to south. The west coast swings out in capes and back in bays; the
// east coast runs into the border with the neighbour in the north and tapers to a southern
// cape. Markers want wide solid land, so the body stays broad and the coast's character
// comes from the noise and the inlets cut below.
const std::vector<Knot> kWestCoast = {{-4, 134},  {8, 130},   {18, 124},  {28, 126},  {38, 136},  {48, 140},
                                      {58, 133},  {66, 137},  {76, 146},  {86, 150},  {98, 147},  {108, 139},
                                      {118, 130}, {128, 125}, {140, 126}, {150, 129}, {162, 134}, {174, 139},
                                      {186, 145}, {196, 152}, {204, 166}};
const std::vector<Knot> kEastCoast = {{-4, 200},  {96, 200},  {104, 192}, {112, 186}, {122, 182},
                                      {134, 186}, {146, 193}, {158, 192}, {170, 190}, {182, 186},
                                      {192, 178}, {200, 168}, {206, 166}};

// Narrow inlets: start on a coast, run inland along a gently bending line and narrow to a point.
struct Inlet {
  double x, y;    // mouth
  double dx, dy;  // direction inland (unit length not required)
  double length, width;
};
const Inlet kInlets[] = {
    {122, 24, 1, 0.45, 16, 2.4}, {128, 48, 1, 0.3, 14, 2.2},    {148, 96, 1, 0.6, 12, 2.2},
    {122, 134, 1, 0.2, 16, 2.4}, {180, 126, -1, 0.35, 12, 2.0}, {193, 158, -1, -0.25, 12, 2.0},
    {154, 192, 0.5, -1, 9, 1.8},
};

// Negative on our land. The coast is warped by noise so it wanders like a real one.
double Land(int x, int y) {
  const double wx =
      x + 12 * (Fractal(x * 0.04, y * 0.04, 81) - 0.5) + 22 * (Noise(x * 0.022, y * 0.022, 83) - 0.5);
  const double wy = y + 12 * (Fractal(x * 0.04 + 17, y * 0.04, 82) - 0.5) +
                    22 * (Noise(x * 0.022 + 9, y * 0.022, 84) - 0.5);
  double d = std::max(Through(kWestCoast, wy) - wx, wx - Through(kEastCoast, wy));
  d += 7 * (Fractal(x * 0.12, y * 0.12, 41) - 0.5) + 4 * (Noise(x * 0.45, y * 0.45, 44) - 0.5);
  // The southern cape closes in a point a little above the chart's frame.
  d -= 1.5;  // a little fuller all round, for the markers' sake
  if (y > 186) d = std::max(d, (y - 194.0) * 0.9 + 3 * (Noise(x * 0.3, 9, 45) - 0.5));
  for (const Inlet& in : kInlets) {
    const double len = std::hypot(in.dx, in.dy), ux = in.dx / len, uy = in.dy / len;
    const double along = (x - in.x) * ux + (y - in.y) * uy;
    if (along < -6 || along > in.length) continue;
    const double across = -(x - in.x) * uy + (y - in.y) * ux + 1.5 * std::sin(along * 0.45);
    const double width = in.width * std::min(1.0, 1.0 - along / in.length + 0.15);
    if (std::fabs(across) < width) d = std::max(d, 0.5);
  }
  // Keep clear of the band's edges with a ragged margin, so no coast runs straight along them.
  // The pull grows gently, so the noise still shapes the coast near the edges.
  d += 0.5 * std::max(0.0, 126.0 - x) + 0.5 * std::max(0.0, x - 194.0);
  return std::max({d, 121.0 - x, x - 198.0});
}

// The neighbouring country to the north-east, joined to ours along a border.
bool Neighbour(int x, int y) {
  const double wx = x + 6 * (Fractal(x * 0.05, y * 0.05, 55) - 0.5);
  const double south = 98 + 12 * std::sin(wx * 0.032) + 12 * (Fractal(wx * 0.07, y * 0.03, 51) - 0.5) -
                       6 * std::exp(-std::pow((wx - 250) / 10, 2));
  const double west = 182 + 8 * (Fractal(y * 0.08, 7.0, 52) - 0.5) + 0.08 * y;
  return y < south && x > west;
}

// A western coast across the sound, at the bottom left.
bool WestLand(int x, int y) {
  const double wy = y + 6 * (Fractal(x * 0.05, y * 0.05, 63) - 0.5);
  const double east = 34 + 16 * (Fractal(wy * 0.05, 1.0, 61) - 0.5) + 0.34 * (wy - 120) +
                      8 * std::exp(-std::pow((wy - 170) / 8, 2));
  return y > 118 + 12 * (Fractal(x * 0.06, 2.0, 62) - 0.5) && x < east;
}

// The border runs north to south a little inside the marker columns.
int Border(int y) {
  return 194 + static_cast<int>(std::lround(2 * std::sin(y * 0.21) + Noise(y * 0.3, 0, 53)));
}

enum class Cell : uint8_t { kSea, kOurs, kForeign, kIsle };

struct Chart {
  std::vector<Cell> cells = std::vector<Cell>(320 * 200, Cell::kSea);
  Cell At(int x, int y) const {
    return x < 0 || y < 0 || x >= 320 || y >= 200 ? Cell::kSea : cells[y * 320 + x];
  }
  void Put(int x, int y, Cell k) {
    if (x >= 0 && y >= 0 && x < 320 && y < 200) cells[y * 320 + x] = k;
  }
};

// Small islands in a scatter along the south-west coast and in the eastern bay. Only those
// wholly inside the marker columns may be ours (white); the rest belong to nobody and are
// drawn like the foreign coasts.
void Archipelago(Chart& chart) {
  struct Zone {
    double x0, y0, x1, y1;
    int count;
  };
  // The gulf on the west coast, the scatter round the south-west and the eastern bay.
  const Zone zones[] = {{124, 64, 152, 112, 10}, {121, 146, 160, 197, 34}, {178, 102, 198, 150, 7}};
  Rng rng(515);
  std::vector<std::array<double, 3>> islands;
  for (const Zone& z : zones) {
    int placed = 0;
    for (int attempt = 0; attempt < 3000 && placed < z.count; ++attempt) {
      const double x = rng.Range(z.x0, z.x1), y = rng.Range(z.y0, z.y1);
      const double r = 0.8 + 2.0 * rng.Unit() * rng.Unit();
      if (x - r - 1 < kLandLeft || x + r + 1 > kLandRight) continue;
      double nearest = 99;
      for (int k = 0; k < 16; ++k) {
        const double a = k * kPi / 8;
        for (double dist = 1; dist <= 18; dist += 1)
          if (chart.At(static_cast<int>(x + dist * std::cos(a)), static_cast<int>(y + dist * std::sin(a))) ==
              Cell::kOurs)
            nearest = std::min(nearest, dist);
      }
      if (nearest < 3 + r || nearest > 18 || rng.Unit() * 16 < nearest - 4) continue;
      bool crowded = false;
      for (const auto& o : islands) crowded = crowded || std::hypot(o[0] - x, o[1] - y) < o[2] + r + 3.5;
      if (crowded) continue;
      islands.push_back({x, y, r});
      ++placed;
    }
  }
  for (const auto& [x, y, r] : islands)
    for (int j = static_cast<int>(y - r - 1); j <= y + r + 1; ++j)
      for (int i = static_cast<int>(x - r - 2); i <= x + r + 2; ++i) {
        const double dx = (i + 0.5 - x) / (r + 0.6), dy = (j + 0.5 - y) / r;
        if (dx * dx + dy * dy + 0.6 * (Noise(i * 0.7, j * 0.7, 77) - 0.5) <= 1.0)
          chart.Put(i, j, Cell::kIsle);
      }
  Rng skerries(516);
  // Skerries off the foreign coasts.
  for (int attempt = 0; attempt < 3000; ++attempt) {
    const int x = 4 + skerries.Below(312), y = 4 + skerries.Below(192);
    if (x >= kLandLeft - 4 && x <= kLandRight + 4) continue;
    bool near = false;
    for (int k = 0; k < 8 && !near; ++k)
      near = chart.At(x + static_cast<int>(6 * std::cos(k * kPi / 4)),
                      y + static_cast<int>(6 * std::sin(k * kPi / 4))) == Cell::kForeign;
    if (!near || chart.At(x, y) != Cell::kSea || skerries.Unit() < 0.85) continue;
    chart.Put(x, y, Cell::kForeign);
    if (skerries.Unit() < 0.5) chart.Put(x + 1, y, Cell::kForeign);
  }
}

// A lake: a tilted oval with a wobbling shore, in fresh-water blue with a paler rim.
void Lake(Canvas& c, double cx, double cy, double rx, double ry, double angle, uint32_t seed) {
  const double ca = std::cos(angle), sa = std::sin(angle);
  const int reach = static_cast<int>(std::max(rx, ry)) + 2;
  Canvas snap = c;
  auto inside = [&](int x, int y) {
    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
    const double u = (dx * ca + dy * sa) / rx, v = (-dx * sa + dy * ca) / ry;
    return u * u + v * v + 0.6 * (Noise(x * 0.6, y * 0.6, seed) - 0.5) <= 1.0;
  };
  for (int y = static_cast<int>(cy) - reach; y <= cy + reach; ++y)
    for (int x = static_cast<int>(cx) - reach; x <= cx + reach; ++x) {
      if (snap.Get(x, y) != kMapWhite) continue;
      if (inside(x, y)) c.Set(x, y, (inside(x - 1, y - 1) && inside(x, y - 1)) ? kBlue[10] : kBlue[12]);
    }
}

// Fell symbol: a little two-toned peak, lit on its western slope.
void Fell(Canvas& c, int x, int y, int size) {
  for (int k = 0; k < size; ++k) {
    c.Set(x - k, y + k, kSnow[9]);
    c.Set(x + k, y + k, kBlue[11]);
  }
  c.Set(x, y, kSnow[7]);
}

// Foreign land: flat lowland in one pale grey-blue, and fells rising out of it, lit from the
// north-west and shaded on their far slopes.
uint8_t ForeignShade(int x, int y) {
  auto h = [](double x, double y) { return Fractal(x * 0.045, y * 0.045, 70); };
  const double height = h(x, y);
  if (height < 0.5) return Dither2(kSnow[9], kSnow[10], 0.2, x, y);
  const double slope = h(x - 1.5, y - 1.5) - h(x + 1.5, y + 1.5);
  const double rise = std::min(1.0, (height - 0.5) * 6);
  return Dither(Ramp{kSnow.first + 6, 7}, 0.45 + rise * 9 * slope + 0.1 * rise, x, y);
}

bool IsSeaColour(uint8_t v) { return v <= kBlue[8] && v >= kBlue.first; }

// Parallels and meridians of a conic chart: circles round a pole far above the top edge
// and lines running out of it. Dotted in a colour only a little above the sea's own.
bool OnGraticule(int x, int y) {
  const double px = 160, py = -520;
  const double r = std::hypot(x - px, y - py);
  const double angle = std::atan2(x - px, y - py);
  const double latStep = 34, lonStep = 0.085;
  const double lat = std::fmod(r - 548, latStep), lon = std::fmod(angle + 10 * lonStep + 0.02, lonStep);
  const bool parallel =
      std::fabs(lat) < 0.5 || std::fabs(lat - latStep) < 0.5 || std::fabs(lat + latStep) < 0.5;
  const bool meridian = std::fabs(lon * r) < 0.5 || std::fabs((lon - lonStep) * r) < 0.5;
  return (parallel && x % 3 == 0) || (meridian && y % 3 == 0);
}

void SleighRoute(Canvas& c) {
  // A quadratic curve from the sleigh out in the western sea to our coast, dashed in red.
  const Pt a{52, 88}, ctl{86, 60}, b{121, 92};
  int step = 0;
  Pt last{-9, -9};
  for (double t = 0; t <= 1.0; t += 0.002) {
    const double u = 1 - t;
    const Pt p{u * u * a.x + 2 * u * t * ctl.x + t * t * b.x, u * u * a.y + 2 * u * t * ctl.y + t * t * b.y};
    const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
    if (x == static_cast<int>(last.x) && y == static_cast<int>(last.y)) continue;
    last = {static_cast<double>(x), static_cast<double>(y)};
    if (!IsSeaColour(c.Get(x, y)) && c.Get(x, y) != kSnow[8] && c.Get(x, y) != kBlue[10]) continue;
    if (step++ % 4 < 2) c.Set(x, y, kRed[12]);
  }
  // The sleigh behind its reindeer, heading for the coast.
  const ColourKey key = {{'.', kSky},      {'r', kRed[11]},   {'R', kRed[14]},  {'g', kGold[12]},
                         {'b', kBrown[7]}, {'B', kBrown[10]}, {'s', kBrown[5]}, {'n', kRed[15]}};
  const Canvas sleigh = FromGrid(
      {"..................b.b.", "...................b..", "..................bBb.", ".ss...............bBBn",
       "ssss.............bb...", "Rsss..........bBBBb...", "RRRRRr...gggbbBBBbb...", "RRRRRrggg....b...b....",
       ".rrrr........b...b....", "gggggg................"},
      key);
  c.Blit(sleigh, 26, 80, kSky);
}

void Compass(Canvas& c, int cx, int cy) {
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
  // A thin ring round the rose.
  for (int a = 0; a < 96; ++a) {
    const double t = a * 2 * kPi / 96;
    const int x = cx + static_cast<int>(std::lround(11 * std::cos(t))),
              y = cy + static_cast<int>(std::lround(11 * std::sin(t)));
    if (IsSeaColour(c.Get(x, y))) c.Set(x, y, kGold[6]);
  }
  c.FillEllipse(cx + 0.5, cy + 0.5, 2, 2, kRed[12]);
  DrawText(c, cx - 2, cy - 26, "N", kBlack);
  DrawText(c, cx - 3, cy - 27, "N", kCream);
}

void ScaleBar(Canvas& c, int x, int y) {
  c.FillRect(x - 1, y - 1, 42, 5, kInk);
  for (int k = 0; k < 4; ++k) c.FillRect(x + 10 * k, y, 10, 3, k % 2 ? kBlue[4] : kCream);
  DrawText(c, x + 20 - TextWidth("100 km") / 2, y + 6, "100 km", kSnow[12]);
}

void Cartouche(Canvas& c) {
  const int tx = 16, ty = 16, tw = TextWidth("LAHJAKARTTA") + 14, th = 32;
  c.FillRect(tx - 1, ty - 1, tw + 2, th + 2, kInk);
  c.FillRect(tx + 1, ty + th + 1, tw + 1, 2, kBlue.first);  // a shadow on the sea
  c.FillRect(tx + tw + 1, ty + 1, 2, th + 2, kBlue.first);
  for (int y = ty; y < ty + th; ++y)
    for (int x = tx; x < tx + tw; ++x)
      c.Set(x, y,
            Dither(Ramp{kBrown.first + 2, 8}, 0.6 - 0.3 * (y - ty) / th + 0.1 * Noise(x * 0.2, y * 0.2, 8), x,
                   y));
  c.HLine(tx, tx + tw - 1, ty, kGold[12]);
  c.HLine(tx, tx + tw - 1, ty + th - 1, kGold[6]);
  c.VLine(tx, ty, ty + th - 1, kGold[10]);
  c.VLine(tx + tw - 1, ty, ty + th - 1, kGold[6]);
  DrawText(c, tx + 8, ty + 6, "LAHJAKARTTA", kBlack);
  DrawText(c, tx + 7, ty + 5, "LAHJAKARTTA", kCream);
  DrawText(c, tx + 7, ty + 19, "gift map", kGold[12]);
}

}  // namespace

Canvas DrawMap() {
  Chart chart;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool inBand = x >= kLandLeft && x <= std::min(kLandRight, Border(y));
      if (inBand && (Land(x, y) < 0 || Neighbour(x, y)))
        chart.Put(x, y, Cell::kOurs);
      else if (Neighbour(x, y) || WestLand(x, y))
        chart.Put(x, y, Cell::kForeign);
    }
  Archipelago(chart);

  Canvas c(kFbWidth, kFbHeight, kSky);
  // Sea: dark blue with dithered swell, darker toward the corners; the graticule over it.
  const Ramp sea{kBlue.first, 9};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      switch (chart.At(x, y)) {
        case Cell::kOurs: c.Set(x, y, kMapWhite); break;
        case Cell::kForeign: c.Set(x, y, OnGraticule(x, y) ? kSnow[4] : ForeignShade(x, y)); break;
        case Cell::kSea:
        case Cell::kIsle: {
          const double edge = std::hypot((x - 160) / 200.0, (y - 100) / 130.0);
          const double t = 0.34 - 0.22 * edge +
                           0.05 * std::sin(x * 0.09 + y * 0.4 + 2 * Noise(x * 0.03, y * 0.03, 5)) +
                           0.05 * Noise(x * 0.08, y * 0.08, 3);
          c.Set(x, y, OnGraticule(x, y) ? kBlue[5] : Dither(sea, t, x, y));
          break;
        }
      }
    }
  // Shallow water along every coast: a pale line at the shore, then a lighter band of sea.
  Outline(
      c, [&](uint8_t v) { return !IsSeaColour(v); }, kSnow[8]);
  Outline(
      c, [&](uint8_t v) { return !IsSeaColour(v); }, kBlue[10]);
  Outline(
      c, [&](uint8_t v) { return !IsSeaColour(v); }, kBlue[7]);
  // The islets come after, with a single shore line, so the scatter stays crisp.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (chart.At(x, y) == Cell::kIsle) c.Set(x, y, kMapWhite);
  Outline(
      c, [](uint8_t v) { return v == kMapWhite; }, kSnow[8]);
  // The border, dashed red on the foreign side.
  for (int y = 0; y < 200; ++y) {
    const int bx = Border(y) + 1;
    if (c.Get(bx - 1, y) == kMapWhite && chart.At(bx, y) == Cell::kForeign && y % 4 != 3)
      c.Set(bx, y, kRed[11]);
  }
  // Lakes, a few fells in the north and a river or two, sparing white for a hundred markers.
  const double lakes[][5] = {{152, 38, 4.5, 2, 0.5},   {174, 56, 3.5, 1.8, -0.4}, {141, 70, 3, 1.6, 0.7},
                             {170, 94, 4.5, 2, 0.9},   {158, 118, 3.5, 1.8, 0.2}, {178, 140, 3.5, 1.8, -0.6},
                             {146, 150, 4, 1.8, 0.4},  {164, 166, 3.2, 1.7, 0.8}, {184, 80, 2.8, 1.6, 0.1},
                             {163, 140, 2.4, 1.4, 0.3}};
  uint32_t seed = 90;
  for (const auto& l : lakes) Lake(c, l[0], l[1], l[2], l[3], l[4], seed++);
  for (const auto& f : {std::array{164, 14, 3}, {176, 20, 4}, {186, 12, 3}, {158, 24, 3}, {181, 32, 3}})
    Fell(c, f[0], f[1], f[2]);
  // A river from the long lake down to the east bay.
  for (double t = 0; t <= 1; t += 0.01) {
    const int x = static_cast<int>(std::lround(173 + 13 * t));
    const int y = static_cast<int>(std::lround(97 + 24 * t + 1.8 * std::sin(t * 9)));
    if (c.Get(x, y) == kMapWhite) c.Set(x, y, kBlue[12]);
  }
  // Foreign lakes.
  for (const auto& l : {std::array{232, 40, 5}, {276, 64, 4}, {300, 28, 3}, {22, 168, 4}})
    FillEllipse(c, l[0], l[1], l[2], l[2] * 0.5, [](int, int) { return kBlue[9]; });
  // Drifting ice far out at sea, pale but never the land's white.
  Rng rng(7);
  for (int i = 0; i < 30; ++i) {
    double x = rng.Range(6, 314), y = rng.Range(6, 194);
    if (x > 104 && x < 216) continue;
    if ((x < 130 && y < 56) || (x > 240 && y > 118) || (x < 70 && x > 24 && y > 56 && y < 100)) continue;
    bool open = true;
    for (int k = -6; k <= 6 && open; k += 3)
      for (int j = -4; j <= 4 && open; j += 2)
        open = IsSeaColour(c.Get(static_cast<int>(x) + k, static_cast<int>(y) + j));
    if (!open) continue;
    double r = rng.Range(1.2, 3.2);
    c.FillEllipse(x, y, r + 1, r * 0.6, kSnow[13]);
    c.Set(static_cast<int>(x - r), static_cast<int>(y), kSnow[15]);
    c.HLine(static_cast<int>(x - r), static_cast<int>(x + r), static_cast<int>(y + r * 0.6 + 1), kBlue[7]);
  }
  SleighRoute(c);
  Compass(c, 266, 152);
  ScaleBar(c, 246, 178);
  Cartouche(c);
  // A double frame round the whole chart, inside the border the game keeps its markers out of.
  static_assert(3 < kMapFrameWidth);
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
