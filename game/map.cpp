// The map screen and its search for white spots to put the markers on.
#include "game/map.h"

#include <algorithm>
#include <string>
#include <vector>

#include "fb/fb.h"
#include "fb/memory.h"
#include "game/globals.h"
#include "game/numbers.h"
#include "game/pictures.h"
#include "game/screen.h"
#include "host/keys_clock.h"

namespace {

// After this many white candidates whose diagonal neighbours are not all white, the next
// white candidate is taken as it is.
constexpr int16_t kPickyTries = 10;

bool BothWhite(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return FbGetPixel(x1, y1) == kMapWhite && FbGetPixel(x2, y2) == kMapWhite;
}

// Draws candidates in the marker band until one is accepted. A map with no white pixel
// there, or one the markers have covered, would keep it drawing for ever, so it gives up after
// kMaxMarkerDraws draws: ten times the 16,000 points of the band, so that even a band with a
// single white pixel is found with a chance of failure below 1 in 20,000.
bool PlaceMarker(int16_t* left, int16_t* top) {
  int16_t tries = 0;
  for (int32_t draws = 0; draws < kMaxMarkerDraws; ++draws) {
    const int16_t x =
        static_cast<int16_t>(RandomBelow(kMarkerBandRight - kMarkerBandLeft + 1) + kMarkerBandLeft);
    const int16_t y = RandomBelow(kFbHeight);
    if (FbGetPixel(x, y) != kMapWhite) continue;
    // Neighbours off the frame read as the nearest edge pixel: FbGetPixel clamps.
    const int16_t west = static_cast<int16_t>(x - 4), right = static_cast<int16_t>(x + 4);
    const int16_t up = static_cast<int16_t>(y - 4), down = static_cast<int16_t>(y + 4);
    if (!BothWhite(west, up, right, down) && !(tries > kPickyTries)) {
      tries = Add16(tries, 1);
      continue;
    }
    if (!BothWhite(west, down, right, up) && !(tries > kPickyTries)) {
      tries = Add16(tries, 1);
      continue;
    }
    // A marker at y < 4 starts above the frame and one near the bottom reaches below it.
    // FbPutImage wraps inside the 64 KB back buffer, so those rows land in the buffer's tail
    // (rows 200 to 204), which is never shown, and never outside the block.
    FbPutImage(west, up, G.SpriteSeg[kSmallGiftSprite], 0);
    *left = static_cast<int16_t>(x - 4);
    *top = static_cast<int16_t>(y - 4);
    return true;
  }
  return false;
}

// The characters of the project's 8 x 8 font that the map writes, top row first, bit 7 the
// leftmost pixel: the count and the table's rank in the lettering of the map's title.
struct Glyph {
  char code;
  uint8_t rows[8];
};
constexpr Glyph kGlyphs[] = {
    {'0', {0x7C, 0xC6, 0xCE, 0xD6, 0xE6, 0xC6, 0x7C, 0x00}},
    {'1', {0x30, 0x70, 0xF0, 0x30, 0x30, 0x30, 0xFC, 0x00}},
    {'2', {0x7C, 0xC6, 0x06, 0x1C, 0x70, 0xC0, 0xFE, 0x00}},
    {'3', {0x7C, 0xC6, 0x06, 0x3C, 0x06, 0xC6, 0x7C, 0x00}},
    {'4', {0x1C, 0x3C, 0x6C, 0xCC, 0xFE, 0x0C, 0x0C, 0x00}},
    {'5', {0xFE, 0xC0, 0xFC, 0x06, 0x06, 0xC6, 0x7C, 0x00}},
    {'6', {0x3C, 0x60, 0xC0, 0xFC, 0xC6, 0xC6, 0x7C, 0x00}},
    {'7', {0xFE, 0xC6, 0x0C, 0x18, 0x30, 0x30, 0x30, 0x00}},
    {'8', {0x7C, 0xC6, 0xC6, 0x7C, 0xC6, 0xC6, 0x7C, 0x00}},
    {'9', {0x7C, 0xC6, 0xC6, 0x7E, 0x06, 0x0C, 0x78, 0x00}},
    {'a', {0x00, 0x00, 0x7C, 0x06, 0x7E, 0xC6, 0x7E, 0x00}},
    {'k', {0xC0, 0xC0, 0xCC, 0xD8, 0xF0, 0xD8, 0xCC, 0x00}},
    {'n', {0x00, 0x00, 0xFC, 0xC6, 0xC6, 0xC6, 0xC6, 0x00}},
    {'r', {0x00, 0x00, 0xDC, 0xE6, 0xC0, 0xC0, 0xC0, 0x00}},
    {'+', {0x00, 0x30, 0x30, 0xFC, 0x30, 0x30, 0x00, 0x00}},
};
// The longest line written (a 16-bit count, "rank 32767"), and its shadow a column and a row on;
// all of it lies left of where the search reads.
constexpr int16_t kLineWidth = 8 * 10 + 1, kLineHeight = 9, kLineGap = 11;
static_assert(kMapCountLeft + kLineWidth < kMarkerBandLeft - 4);

void DrawLine(int16_t x, int16_t y, const std::string& text, uint8_t colour) {
  for (size_t i = 0; i < text.size(); ++i)
    for (const Glyph& glyph : kGlyphs) {
      if (glyph.code != text[i]) continue;
      for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
          if (glyph.rows[row] & (0x80 >> column))
            FbPutPixel(static_cast<int16_t>(x + 8 * i + column), static_cast<int16_t>(y + row), colour);
    }
}

// What the map shows is kept apart from what the search reads. The search goes on over the
// back buffer exactly as it always has, markers at the spots it accepted, so the random draws
// (and with them every later game) stay the same; the picture shown is the map with each
// marker moved inside the frame and the count written beside the title.
class ShownMap {
 public:
  ShownMap() : map_(kPlane), shown_(kPlane), search_(kPlane) {
    FbReadMemory(FbBufferSegment(), 0, map_.data(), kPlane);
    shown_ = map_;
  }

  // Adds a marker put on the back buffer at (left, top), and writes `count`, in the picture
  // shown; the back buffer then holds that picture until Restore.
  void Show(int16_t left, int16_t top, bool marker, int32_t count, const std::string& note) {
    FbReadMemory(FbBufferSegment(), 0, search_.data(), kPlane);
    FbWriteMemory(FbBufferSegment(), 0, shown_.data(), kPlane);
    if (marker) {
      const uint16_t height = FbPeekWord(G.SpriteSeg[kSmallGiftSprite], 2);
      const int16_t lowest = static_cast<int16_t>(kFbHeight - kMapFrameWidth - height);
      const int16_t shownTop = std::max<int16_t>(kMapFrameWidth, std::min(top, lowest));
      FbPutImage(left, shownTop, G.SpriteSeg[kSmallGiftSprite], 0);
    }
    WriteLine(0, std::to_string(std::max(count, 0)));
    WriteLine(1, note);
    FbReadMemory(FbBufferSegment(), 0, shown_.data(), kPlane);
  }
  // Back to the search's own picture.
  void Restore() { FbWriteMemory(FbBufferSegment(), 0, search_.data(), kPlane); }

 private:
  static constexpr uint32_t kPlane = 65536;

  // Line `n` under the title: the map under it comes back first, so a shorter line leaves
  // nothing behind.
  void WriteLine(int16_t n, const std::string& text) {
    const int16_t top = static_cast<int16_t>(kMapCountTop + n * kLineGap);
    for (int16_t row = 0; row < kLineHeight; ++row) {
      const uint16_t at = static_cast<uint16_t>((top + row) * kFbWidth + kMapCountLeft);
      FbWriteMemory(FbBufferSegment(), at, map_.data() + at, kLineWidth);
    }
    DrawLine(kMapCountLeft + 1, static_cast<int16_t>(top + 1), text, kMapCountShadow);
    DrawLine(kMapCountLeft, top, text, kMapCountColour);
  }

  std::vector<uint8_t> map_, shown_, search_;
};

}  // namespace

void ShowMap(int16_t count, const std::string& note) {
  if (G.DemoMode == 0) {
    host::Announce(std::to_string(std::max<int16_t>(count, 0)) + (count == 1 ? " gift" : " gifts") +
                   " delivered; the record is " + std::to_string(G.Record));
    FadeOutScreen();
    LoadFullScreen(kMapPicture);
    ShownMap shown;
    // The count is there from the start, so a search that gives up still says it.
    shown.Show(0, 0, false, count, note);
    FbFlip();
    shown.Restore();
    FadeInScreen();
    for (int32_t n = 1; n <= count; ++n) {
      int16_t left = 0, top = 0;
      if (!PlaceMarker(&left, &top)) break;
      shown.Show(left, top, true, count, note);
      for (int i = 0; i < 5; ++i) FbWaitRetrace();
      FbFlip();
      shown.Restore();
      StopIfQuitAsked();
    }
    // What is left in the back buffer is what the screen shows.
    shown.Show(0, 0, false, count, note);
    FbSleep(0);
    StopIfQuitAsked();
  }
  FadeOutScreen();
  LoadFullScreen(kMenuPicture);
  FbFlip();
  FadeInScreen();
}
