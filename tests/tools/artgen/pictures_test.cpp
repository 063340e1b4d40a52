// The pictures obey what the game's drawing relies on: sizes, the shared palette, colour 0
// wherever the game erases or moves things, and white only on the map's land.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "tests/tools/artgen/art_test_support.h"

namespace arttest {
namespace {

struct Box {
  const char* what;
  int x0, y0, x1, y1;  // inclusive
};

// "" when every pixel of `p` inside `b` is colour 0 (`zero`) or none is (`!zero`); else how
// many break the rule and where the first one is.
std::string Breaches(const Picture& p, const Box& b, bool zero) {
  int count = 0;
  std::string first;
  for (int y = b.y0; y <= b.y1; ++y)
    for (int x = b.x0; x <= b.x1; ++x)
      if ((p.At(x, y) != 0) == zero && count++ == 0)
        first = "; first at (" + std::to_string(x) + ", " + std::to_string(y) +
                ") = " + std::to_string(p.At(x, y));
  return count == 0 ? "" : std::to_string(count) + " pixels" + first;
}

TEST_F(ArtTest, EveryFileHasItsSizeAndTheOnePalette) {
  const Picture ab = Load("ab.pcx");
  ASSERT_EQ(ab.palette.size(), 768u);
  for (const PictureFile& f : AllPictureFiles()) {
    SCOPED_TRACE(f.name);
    const Picture p = Load(f.name);
    EXPECT_EQ(p.width, f.width);
    EXPECT_EQ(p.height, f.height);
    EXPECT_EQ(p.palette, ab.palette);
  }
  // The grey scale the game writes over entries 30..90 is already there, so nothing changes
  // on screen when it is written.
  for (int k = 0; k <= 60; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(ab.palette[(30 + k) * 3 + c], 60 - k) << "entry " << 30 + k;
  EXPECT_EQ(Bytes(ab.palette.begin() + 765, ab.palette.end()), (Bytes{63, 63, 63}));
  // Colour 0 is the night sky: dark, and bluer than it is red or green.
  EXPECT_LT(ab.palette[0] + ab.palette[1] + ab.palette[2], 30);
  EXPECT_GT(ab.palette[2], std::max(ab.palette[0], ab.palette[1]));
}

// The swatch in "ab.pcx" is never shown (only its palette is read) and must show entry 255
// like every other, so it is the one file let off.
TEST_F(ArtTest, WhiteAppearsOnlyOnTheMapsLand) {
  for (const PictureFile& f : AllPictureFiles()) {
    SCOPED_TRACE(f.name);
    if (std::string(f.name) == "ab.pcx") continue;
    const Picture p = Load(f.name);
    const bool map = std::string(f.name) == "kartta.pcx";
    int inBand = 0, outside = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (p.At(x, y) == 255) (map && x >= 120 && x <= 199 ? inBand : outside)++;
    EXPECT_EQ(outside, 0);
    if (map) { EXPECT_GT(inBand, 80 * 200 / 4) << "too little land for the markers"; }
  }
}

// The play field must be colour 0 wherever the game moves or clears things, and have
// something to stand on where gifts and the elf rest.
TEST_F(ArtTest, PlayFieldIsClearOnEveryPathAndSolidBelowThem) {
  const Picture p = Load("peli.pcx");
  ASSERT_EQ(p.width, 320);
  const Box clear[] = {
      {"score row", 0, 0, 319, 9},
      {"level column", 308, 0, 319, 119},
      {"entry line, gifts' boxes up to x = 60", 0, 64, 68, 79},
      {"fall and bounce area, x 60..200", 52, 1, 207, 181},
      {"elf boxes in lanes 0..3", 67, 150, 202, 181},
      {"exit arcs and the slide out at y = 150", 192, 1, 319, 149},
  };
  for (const Box& b : clear) EXPECT_EQ(Breaches(p, b, true), "") << b.what << " must be colour 0";
  const Box solid[] = {
      {"conveyor under the entry line", 0, 80, 51, 80},
      {"ground under the elf", 52, 182, 207, 182},
      {"chute under the slide", 208, 150, 319, 150},
  };
  for (const Box& b : solid) EXPECT_EQ(Breaches(p, b, false), "") << b.what << " must not be colour 0";
}

TEST_F(ArtTest, MenuLeavesRoomForSnowAndTheParade) {
  const Picture p = Load("valikko.pcx");
  ASSERT_EQ(p.width, 320);
  EXPECT_EQ(Breaches(p, {"snow rows", 0, 0, 319, 59}, true), "") << "snow rows must be colour 0";
  EXPECT_EQ(Breaches(p, {"parade lane", 0, 155, 319, 170}, true), "") << "parade lane must be colour 0";
  EXPECT_EQ(Breaches(p, {"floor", 0, 171, 319, 171}, false), "") << "the parade's floor must not be colour 0";
  // Something is written between them: the name and the keys.
  std::set<uint8_t> colours(p.pixels.begin() + 60 * 320, p.pixels.begin() + 155 * 320);
  EXPECT_GT(colours.size(), 10u);
}

// Hue in degrees of a six-bit colour, or -1 for greys and near-greys.
int Hue(int r, int g, int b) {
  const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
  if (hi - lo < 8) return -1;
  double h = hi == r   ? std::fmod((g - b) / double(hi - lo), 6.0)
             : hi == g ? (b - r) / double(hi - lo) + 2
                       : (r - g) / double(hi - lo) + 4;
  return (static_cast<int>(std::lround(h * 60)) + 360) % 360;
}

// Each kind must be told apart at a glance: the hue covering most of a gift, leaving out
// the colours all four share (sky, outline), falls in a different sixth of the colour wheel
// for every kind.
TEST_F(ArtTest, TheFourGiftsHaveClearlyDifferentColours) {
  std::vector<std::map<uint8_t, int>> counts;
  Bytes palette;
  for (int kind = 1; kind <= 4; ++kind) {
    const Picture g = Load("lahja" + std::to_string(kind) + ".pcx");
    ASSERT_EQ(g.pixels.size(), 256u);
    palette = g.palette;
    std::map<uint8_t, int> count;
    for (uint8_t v : g.pixels) ++count[v];
    counts.push_back(count);
  }
  std::set<int> sectors;
  for (size_t kind = 0; kind < 4; ++kind) {
    std::map<int, int> bySector;
    for (auto [colour, n] : counts[kind]) {
      const bool shared = std::all_of(counts.begin(), counts.end(),
                                      [&](const auto& other) { return other.count(colour) > 0; });
      const int h = Hue(palette[colour * 3], palette[colour * 3 + 1], palette[colour * 3 + 2]);
      // Sectors centred on red, yellow, green, cyan, blue and magenta.
      if (!shared && h >= 0) bySector[((h + 30) % 360) / 60] += n;
    }
    ASSERT_FALSE(bySector.empty()) << "kind " << kind + 1 << " has no colour of its own";
    auto top = std::max_element(bySector.begin(), bySector.end(),
                                [](auto& a, auto& b) { return a.second < b.second; });
    EXPECT_GE(top->second, 50) << "kind " << kind + 1 << ": its main colour covers too little";
    sectors.insert(top->first);
  }
  EXPECT_EQ(sectors.size(), 4u) << "two kinds share their main colour";
}

// A fixed stand-in for the game's random numbers: values in [0, 1).
class Sequence {
 public:
  explicit Sequence(uint32_t seed) : s_(seed) {}
  double Next() {
    s_ = s_ * 1664525u + 1013904223u;
    return (s_ >> 8) / 16777216.0;
  }

 private:
  uint32_t s_;
};

// The map screen puts each marker on a white point, preferring one whose four diagonal
// neighbours 4 pixels away are white, drawing the small gift as it goes. With a hundred
// markers on the picture the search must still end quickly, and most markers must still find
// a preferred point (even a band that is white all over gives about 96 in 100).
TEST_F(ArtTest, HundredMarkersFitOnTheMap) {
  const Segment back = FbBufferSegment();
  FbLoadPcx("kartta.pcx", back, 0xFFFC);
  ASSERT_EQ(dosmem::PeekWord(back, 0xFFFC), 320);
  const Segment marker = FbAllocBlock(FbPcxSize("plahja.pcx"));
  FbLoadPcx("plahja.pcx", marker, 0);
  ASSERT_EQ(dosmem::PeekWord(marker, 0), 8);

  for (uint32_t seed : {1u, 77u, 2024u}) {
    SCOPED_TRACE(seed);
    FbLoadPcx("kartta.pcx", back, 0xFFFC);
    Sequence random(seed);
    int preferred = 0;
    for (int n = 1; n <= 100; ++n) {
      int tries = 0, draws = 0;
      for (;;) {
        ASSERT_LT(++draws, 5000) << "marker " << n << " found no white point";
        const int x = static_cast<int>(random.Next() * 80) + 120;
        const int y = static_cast<int>(random.Next() * 200);
        if (FbGetPixel(x, y) != 255) continue;
        const bool ab = FbGetPixel(x - 4, y - 4) == 255 && FbGetPixel(x + 4, y + 4) == 255;
        if (!ab && tries <= 10) {
          ++tries;
          continue;
        }
        const bool cd = FbGetPixel(x - 4, y + 4) == 255 && FbGetPixel(x + 4, y - 4) == 255;
        if (!cd && tries <= 10) {
          ++tries;
          continue;
        }
        if (ab && cd) ++preferred;
        FbPutImage(static_cast<int16_t>(x - 4), static_cast<int16_t>(y - 4), marker, 0);
        break;
      }
    }
    EXPECT_GE(preferred, 55);
  }
  FbFreeBlock(marker);
}

}  // namespace
}  // namespace arttest
