// The title state: palette and sprites, the title picture, the menu picture and the grey ramp
// the snowfall draws in.
#include "game/title.h"
#include "fb/fb.h"
#include "game/globals.h"
#include "game/pictures.h"
#include "game/screen.h"

namespace {

void WriteGreyRamp() {
  for (int k = 0; k < kSnowColours; ++k) {
    for (int c = 0; c < 3; ++c) {
      FbPoke(kGamePaletteSegment, static_cast<uint16_t>(kGamePaletteOffset + 3 * (kSnowColourBase + k) + c),
             static_cast<uint8_t>(60 - k));
    }
  }
}

}  // namespace

State Title() {
  CheckAllPictures();
  LoadGamePalette();
  // Each size query, allocation and decode before the next file is opened.
  for (int k = 0; k < kSprites; ++k) LoadSprite(k);
  FbSetPalette(kGamePaletteSegment, kGamePaletteOffset);
  LoadFullScreen(kTitlePicture);
  // The screen has held only colour 0 since the mode change; this fade only blackens that.
  FadeOutScreen();
  FbFlip();
  FadeInScreen();
  FbSleep(2);  // a key ends the title early and stays queued for the menu
  StopIfQuitAsked();
  FadeOutScreen();
  LoadFullScreen(kMenuPicture);
  FbFlip();
  FadeInScreen();
  WriteGreyRamp();
  FbSetPalette(kGamePaletteSegment, kGamePaletteOffset);
  return State::MenuEnter;
}
