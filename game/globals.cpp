// The game's one state record and its reset.
#include "game/globals.h"

#include "fb/memory.h"

Globals G;

void ResetGlobals() {
  G = Globals{};
  for (int i = 0; i < kGamePaletteBytes; ++i)
    FbPoke(kGamePaletteSegment, static_cast<uint16_t>(kGamePaletteOffset + i), 0);
}
