// The game's one state record and its reset.
#include "game/globals.h"

#include "fb/memory.h"
#include "game/play.h"
#include "game/record.h"

Globals G;

void ResetGlobals() {
  G = Globals{};
  for (int i = 0; i < kGamePaletteBytes; ++i)
    FbPoke(kGamePaletteSegment, static_cast<uint16_t>(kGamePaletteOffset + i), 0);
}

void ResetGame() {
  ResetGlobals();
  ResetPlayState();
  ResetRecordWarning();
}
