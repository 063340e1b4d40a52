// The map screen and its search for white spots to put the markers on.
#include "game/map.h"

#include "fb/fb.h"
#include "game/globals.h"
#include "game/numbers.h"
#include "game/pictures.h"
#include "game/screen.h"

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
bool PlaceMarker() {
  int16_t tries = 0;
  for (int32_t draws = 0; draws < kMaxMarkerDraws; ++draws) {
    const int16_t x =
        static_cast<int16_t>(RandomBelow(kMarkerBandRight - kMarkerBandLeft + 1) + kMarkerBandLeft);
    const int16_t y = RandomBelow(kFbHeight);
    if (FbGetPixel(x, y) != kMapWhite) continue;
    // Neighbours off the frame read as the nearest edge pixel: FbGetPixel clamps.
    const int16_t left = static_cast<int16_t>(x - 4), right = static_cast<int16_t>(x + 4);
    const int16_t up = static_cast<int16_t>(y - 4), down = static_cast<int16_t>(y + 4);
    if (!BothWhite(left, up, right, down) && !(tries > kPickyTries)) {
      tries = Add16(tries, 1);
      continue;
    }
    if (!BothWhite(left, down, right, up) && !(tries > kPickyTries)) {
      tries = Add16(tries, 1);
      continue;
    }
    // A marker at y < 4 starts above the frame and one near the bottom reaches below it.
    // FbPutImage wraps inside the 64 KB back buffer, so those rows land in the buffer's tail
    // (rows 200 to 204), which is never shown, and never outside the block.
    FbPutImage(left, up, G.SpriteSeg[kSmallGiftSprite], 0);
    return true;
  }
  return false;
}

}  // namespace

void ShowMap(int16_t count) {
  if (G.DemoMode == 0) {
    FadeOutScreen();
    LoadFullScreen(kMapPicture);
    FbFlip();
    FadeInScreen();
    for (int32_t n = 1; n <= count; ++n) {
      if (!PlaceMarker()) break;
      for (int i = 0; i < 5; ++i) FbWaitRetrace();
      FbFlip();
      StopIfQuitAsked();
    }
    FbSleep(0);
    StopIfQuitAsked();
  }
  FadeOutScreen();
  LoadFullScreen(kMenuPicture);
  FbFlip();
  FadeInScreen();
}
